/*
 * Checks place_songs on entries filled by hand, with no song text read: first one song under each
 * rule for the end, then three entries with a gap. Entry 0 is there only because place_songs
 * counts songs from position 1.
 */
#include "merge/song_placement.h"

#include <gtest/gtest.h>

#include "merge/merge_entry.h"

namespace quon {
namespace {

// The single song is also the last recorded one, so the table tests span and cut alone, and the
// gap and the clamp must stay unset in every row.
TEST(SongPlacement, WhereTheNextSongStartsByTheRuleForTheEnd) {
  enum Song { kPlain, kNoNotes, kNoMeter };
  struct Case {
    const char* name;
    SongEnd rule;
    int64_t end;      // the song's end of track, in a 3/4 bar of 1440 ticks
    // A release on a bar line needs no further bar: 1440 begins bar 2 and gives span 1, while 1441
    // lies inside bar 2 and gives span 2.
    int64_t release;  // its last note's release
    Song song;
    int64_t span;
    bool cut;
    int64_t cut_beat, cut_tick;
  } cases[] = {
      {"bar", SongEnd::kBar, 7300, 960, kPlain, 6, false, 1, 0},
      {"last note in bar 1", SongEnd::kLastNote, 7300, 960, kPlain, 1, false, 1, 0},
      {"last note on a bar line", SongEnd::kLastNote, 7300, 1440, kPlain, 1, false, 1, 0},
      {"last note just after", SongEnd::kLastNote, 7300, 1441, kPlain, 2, false, 1, 0},
      {"last note at tick 0", SongEnd::kLastNote, 7300, 0, kPlain, 1, false, 1, 0},
      {"no note: by the bar", SongEnd::kLastNote, 7300, -1, kNoNotes, 6, false, 1, 0},
      {"exact inside a bar", SongEnd::kExact, 7300, 960, kPlain, 6, true, 1, 100},
      {"exact on a bar line", SongEnd::kExact, 7200, 960, kPlain, 5, false, 1, 0},
      {"exact, no length", SongEnd::kExact, 0, -1, kNoNotes, 0, false, 1, 0},
      {"re-timed: by the bar", SongEnd::kExact, 7300, 960, kNoMeter, 6, false, 1, 0},
  };
  for (const Case& c : cases) {
    MergeCheck check;
    check.entries.resize(2);
    MergeEntry& entry = check.entries[1];
    entry.timebase = 480;
    entry.last_measure = 6;
    entry.beat_state = c.song == kNoMeter ? BeatState::kNone : BeatState::kMarked;
    entry.learn_facts().meters = SongMeters(480);
    // Tick 0 is where the opening 4/4 starts, so this meter replaces it and bars are 1440 ticks
    // from the start. The end at 7300 is then five bars and 100 ticks, which is 6|1|100.
    entry.learn_facts().meters.apply(0, 3, 4);
    entry.learn_facts().end_tick = c.end;
    entry.learn_facts().last_release = c.release;
    MergeOptions options;
    options.song_end = c.rule;
    place_songs(check, options);
    const SongPlacement& placement = entry.placement;
    EXPECT_EQ(placement.span, c.span) << c.name;
    EXPECT_EQ(placement.cut, c.cut) << c.name;
    if (c.cut) {
      EXPECT_EQ(placement.cut_beat, c.cut_beat) << c.name;
      EXPECT_EQ(placement.cut_tick, c.cut_tick) << c.name;
    }
    EXPECT_EQ(placement.gap, 0) << c.name;  // the last song has none
    EXPECT_FALSE(placement.clamps) << c.name;
  }
}

TEST(SongPlacement, GapsAndClampsLieBetweenSongsOnly) {
  MergeCheck check;
  check.entries.resize(4);
  // Entry 2 stays unrecorded between two songs: entry 1 must still get its gap, since a recorded
  // song follows later, though not directly.
  for (int position : {1, 3}) {
    MergeEntry& entry = check.entries[position];
    entry.timebase = 480;
    entry.last_measure = 6;
    entry.beat_state = BeatState::kMarked;
    entry.learn_facts().meters.apply(0, 3, 4);
    entry.learn_facts().end_tick = 7300;
    entry.learn_facts().last_release = 960;
  }
  MergeOptions options;
  options.song_end = SongEnd::kLastNote;
  options.gap_bars = 2;
  place_songs(check, options);
  const SongPlacement& first = check.entries[1].placement;
  EXPECT_EQ(first.span, 1);
  EXPECT_EQ(first.gap, 2);
  // What lies after the gap, bar 4 of the song, falls into the next song.
  EXPECT_TRUE(first.clamps);
  // Span 1 and gap 2 put the next song at this song's measure 4, three bars of 1440 ticks in, at
  // 4320; the end of track at 7300 lies beyond it, hence the clamp.
  EXPECT_EQ(first.clamp_tick, 3 * 1440);
  EXPECT_EQ(check.entries[2].placement.span, 0);  // not recorded: no room taken
  EXPECT_EQ(check.entries[2].placement.gap, 0);
  EXPECT_EQ(check.entries[3].placement.gap, 0);
  EXPECT_FALSE(check.entries[3].placement.clamps);
}

}  // namespace
}  // namespace quon
