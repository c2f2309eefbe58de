/*
 * Decides how many bars each song takes and which channels it moves to, then turns those bars into
 * offsets in the merged file. place_songs() must run first, as it overwrites whole placements;
 * SongSequence then adds up spans and gaps as it walks the entries. Entries count from 1, and
 * element 0 is passed over.
 */
#include "merge/song_placement.h"

#include "merge/merge_entry.h"
#include "merge/slg_text.h"

namespace quon {

namespace {

// The end at the last note: the bar line at or after the last release.
void end_at_last_note(const SongFacts& facts, SongPlacement& placement) {
  const int64_t release = facts.last_release;
  const BarPosition at = facts.meters.position_of(release);
  // A release on a bar line needs nothing of the bar it opens: at 3|1|000 the span is 2, at
  // 3|1|001 it is 3.
  placement.span = facts.meters.starts_bar(release) ? at.measure - 1 : at.measure;
}

// The exact end: at the end of track, inside its last bar unless that is where a bar begins.
void end_exactly(const SongFacts& facts, SongPlacement& placement) {
  const int64_t end = facts.end_tick;
  if (end <= 0) {
    placement.span = 0;  // a song of no length: the next one starts where it starts
    return;
  }
  const BarPosition at = facts.meters.position_of(end);
  if (facts.meters.starts_bar(end)) {
    placement.span = at.measure - 1;
    return;
  }
  // The span includes the bar that is cut: in 4/4 at timebase 480 an end at tick 4560 is 3|2|240,
  // so span 3, cut beat 2, cut tick 240.
  placement.span = at.measure;
  placement.cut = true;
  placement.cut_beat = at.beat;
  placement.cut_tick = at.tick;
}

}  // namespace

// Side by side: every song from bar 1, each after the first on channels of its own.
void stack_songs(MergeCheck& check, const MergeOptions& options) {
  uint32_t taken = 0;  // bit c: channel c is a song's before
  bool first = true;
  for (size_t position = 1; position < check.entries.size(); ++position) {
    MergeEntry& entry = check.entries[position];
    SongPlacement placement;
    if (!entry.recorded()) {
      entry.placement = placement;
      continue;
    }
    placement.stacked = !first;
    const uint32_t uses = entry.facts().channels;
    if (!first && options.stacking == SongStacking::kOwnChannels) {
      uint32_t mine = 0;
      for (int channel = 1; channel <= 16; ++channel) {
        if ((uses >> channel & 1) == 0) continue;
        int to = channel;
        if (((taken | mine) >> channel & 1) != 0) {
          to = 0;
          for (int free = 1; free <= 16 && to == 0; ++free) {
            // Channels the song itself uses are passed over, so one it has yet to reach can stay.
            // With 1 and 2 taken and a song on 1 and 3, channel 1 moves to 4 and 3 stays.
            if ((((taken | mine) >> free) & 1) == 0 && ((uses >> free) & 1) == 0) to = free;
          }
          if (to == 0) {
            placement.no_channel_left =
                static_cast<uint16_t>(placement.no_channel_left | 1u << (channel - 1));
            to = channel;
          }
        }
        mine |= uint32_t{1} << to;
        // move_channel() only sets bits, so it may be called once per channel on a fresh
        // placement.
        if (to != channel) placement.move_channel(channel, to);
      }
      taken |= mine;
    } else {
      taken |= uses;
    }
    first = false;
    entry.placement = placement;
  }
}

void place_songs(MergeCheck& check, const MergeOptions& options) {
  if (options.stacks()) {
    // Spans and gaps stay 0 here, so SongSequence gives every stacked song offset 0.
    stack_songs(check, options);
    return;
  }
  const int count = static_cast<int>(check.entries.size()) - 1;
  int last_recorded = 0;
  for (int position = 1; position <= count; ++position) {
    // Found beforehand so that the last recorded song gets no gap, even when unrecorded entries
    // follow it.
    if (check.entries[position].recorded()) last_recorded = position;
  }
  for (int position = 1; position <= count; ++position) {
    MergeEntry& entry = check.entries[position];
    SongPlacement placement;
    placement.span = entry.last_measure;
    if (entry.recorded() && entry.beat_state == BeatState::kMarked) {
      const SongFacts& facts = entry.facts();
      if (options.song_end == SongEnd::kLastNote && facts.has_notes()) {
        end_at_last_note(facts, placement);
      } else if (options.song_end == SongEnd::kExact) {
        end_exactly(facts, placement);
      }
    }
    if (entry.recorded() && position < last_recorded) {
      placement.gap = options.gap_bars;
      if (options.song_end == SongEnd::kLastNote && entry.beat_state == BeatState::kMarked &&
          entry.facts().has_notes()) {
        // The first tick of the next song in this song's own bars: span 8 and gap 1 give the start
        // of bar 10. Lines inside the gap therefore keep their place.
        placement.clamp_tick =
            entry.facts().meters.tick_of(placement.span + placement.gap + 1, 1, 0);
        placement.clamps = entry.facts().end_tick > placement.clamp_tick;
      }
    }
    entry.placement = placement;
  }
}

bool SongSequence::next(MergeCheck& check, int at) {
  if (at > 1) {
    const SongPlacement& before = check.entries[at - 1].placement;
    // Each call adds the entry before, recorded or not, so every position must be visited exactly
    // once and in order.
    offset += before.span + before.gap;
  }
  position = at;
  MergeEntry& entry = check.entries[at];
  if (!entry.recorded()) return false;
  entry.placement.offset = offset;
  return true;
}

void SongSequence::passed(const MergeCheck& check) {
  // Call this only after next() returned true, so that `previous` names a recorded song.
  previous = position;
  channels_so_far |= check.entries[position].facts().channels;
}

std::string cut_position(const SongPlacement& before, int64_t offset) {
  return plain_number(offset) + "|" + plain_number(before.cut_beat) + "|" +
         zero_padded(before.cut_tick, 3);
}

}  // namespace quon
