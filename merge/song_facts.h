// What the merge learns of one song while its text is dissolved, in the same pass over its lines:
// where it ends, where its last note is released, which channels it plays, which notes it leaves
// sounding, its bars and its title. The ticks are the song's own, from its first bar, at the
// merge's timebase; lines are taken in their order, which is time order in a text slgc wrote.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "merge/slg_text.h"
#include "merge/song_meters.h"

namespace quon {

// A key that a song struck more often than it released, on one channel.
struct SoundingNote {
  int channel = 1;
  int key = 0;
  int count = 1;  // note-ons that no note-off ended
  bool operator==(const SoundingNote&) const = default;
};

struct SongFacts {
  SongMeters meters;              // the bars of its first track
  int64_t end_tick = 0;           // its end of track: the latest @EOT, event or note release
  int64_t last_release = -1;      // its last note's release (a note never released: its start);
                                  // -1 when it has no note
  bool opens_with_meter = false;  // its first track has a meter that moves the bars at 1|1|000
  uint32_t channels = 0;          // bit c: channel c (1 to 16) has channel events
  std::vector<SoundingNote> sounding;  // by channel, then key
  // Its first track's first @NAME line's data as written after the keyword, then its
  // continuation lines ("+ ..."); empty when that track has none.
  std::vector<std::string> title_lines;

  bool uses_channel(int channel) const { return (channels >> channel & 1) != 0; }
  bool has_notes() const { return last_release >= 0; }
  bool has_title() const { return !title_lines.empty(); }
  int sounding_count() const;
};

// Learns the facts of one song from the lines of its tracks, as dissolving writes them.
class SongFactGatherer {
 public:
  SongFactGatherer(SongFacts& facts, int timebase);
  // A track block begins (its number from its header).
  void start_track(int track);
  // A line of the current track, leading blanks removed and its ticks at the merge's timebase.
  void line(std::string_view line);
  // The text is read: the notes left sounding are counted.
  void finish();

 private:
  void fold_track();
  void channel_event(std::string_view line, size_t event_at, int channel, std::string_view event,
                     int64_t tick);

  SongFacts& facts_;
  int timebase_;
  int track_ = 0;
  int hint_channel_ = 0;  // "@CH n" in force
  bool in_title_ = false;
  // Notes sounding in the current track, and the song's total of the tracks before, by channel
  // and key: empty until the song has a note-on or note-off (most songs hold notes with their
  // lengths alone), and the track's added in only when it has one.
  std::vector<int> track_sounding_;
  std::vector<int> song_sounding_;
  bool track_counted_ = false;
};

}  // namespace quon
