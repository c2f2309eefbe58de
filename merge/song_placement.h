// Where each song of a merge starts: how many bars it takes before the next song begins, by the
// rule for a song's end and the gap between songs, and what that asks of its lines.
#pragma once

#include <cstdint>
#include <string>

#include "merge/merge_options.h"

namespace quon {

struct MergeCheck;

struct SongPlacement {
  // (Its fields are laid out to leave no holes: a merge holds one for each of thousands of songs.)
  // Bars from the song's first bar line to where the next song starts, the gap not counted.
  int64_t span = 0;
  int64_t gap = 0;  // bars of silence after it: only between two songs
  // Where the next song starts inside the song's bar `span` when it does (`cut`, an exact end):
  // at this beat and tick of it; its meter begins there and cuts that bar short.
  int64_t cut_beat = 1;
  int64_t cut_tick = 0;
  // Where `clamps` (an end at the last note): lines of the song after this tick of its own would
  // fall into the next song, and are written where the next song starts.
  int64_t clamp_tick = 0;
  int64_t offset = 0;     // set by linking: the measures before its first bar in the merged file
  int clamped_lines = 0;  // of them its events (not its ends of track), counted while linking
  // Where `stacked` on songs before it: its lines are placed in the first song's bars by their
  // ticks, its tempo and meters are left out (counted while linking), and its channels move
  // where moved_channel() says.
  int left_out = 0;
  uint64_t channel_to = 0;       // four bits a channel: where channel c moves, less 1
  uint16_t channels_moving = 0;  // bit c - 1: channel c moves
  uint16_t no_channel_left = 0;  // bit c - 1: channel c stays, for no other was left
  bool cut = false;
  bool clamps = false;
  bool stacked = false;
  int moved_channel(int channel) const {
    if (channel < 1 || channel > 16 || (channels_moving >> (channel - 1) & 1) == 0) return channel;
    return static_cast<int>(channel_to >> (4 * (channel - 1)) & 15) + 1;
  }
  bool moves_channels() const { return channels_moving != 0; }
  void move_channel(int channel, int to) {
    channels_moving = static_cast<uint16_t>(channels_moving | 1u << (channel - 1));
    channel_to |= static_cast<uint64_t>(to - 1) << (4 * (channel - 1));
  }
};

// Fills the placement of every recorded entry from its facts. With the default options every
// span is the song's last measure, as the merge has always counted it. A song whose first track
// has no meter at all, whose positions linking re-times, ends by the bar rule whatever the rule;
// so does a song without a note at the last-note rule. Stacked, every song starts at bar 1, and
// with kOwnChannels each song after the first gets channels no song before it uses: a channel of
// its own that none uses stays, any other goes to the lowest channel left, and where none is
// left it stays (no_channel_left).
void place_songs(MergeCheck& check, const MergeOptions& options);

// The songs of a merge in their order, each with the measures before it in the merged file: the
// one walk over the placements that both ways of merging take (the text's linking and the merge
// in memory), so that they place every song alike.
struct SongSequence {
  int position = 0;  // the song turned to
  int previous = 0;  // the recorded song before it, 0 for none
  int64_t offset = 0;
  uint32_t channels_so_far = 0;  // bit c: a song before it used channel c
  // Turns to the entry at `at` (positions in order from 1); false when it takes no part. Sets its
  // placement's offset.
  bool next(MergeCheck& check, int at);
  // The song turned to is done with: it becomes the one before the next.
  void passed(const MergeCheck& check);
};

// The position where the song after a cut one starts: inside bar `offset` of the merged file
// (the measures before the next song), at the cut's beat and tick ("12|3|240").
std::string cut_position(const SongPlacement& before, int64_t offset);

}  // namespace quon
