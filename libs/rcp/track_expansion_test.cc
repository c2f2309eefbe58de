/*
 * Writes a short track into a file image, reads it back and expands it, then compares the played
 * order as a string of keys and measure marks. Reading first means that the records have the form
 * the song reader gives them, with the step, gate and velocity fields that loops and same measures
 * rely on. Small limits passed to play() bring the nesting and budget rules within reach of a few
 * records. Notes carry small keys such as 1 and 2 so that the order can be read directly.
 */
#include "libs/rcp/track_expansion.h"

#include <gtest/gtest.h>

#include "libs/rcp/song_reader.h"
#include "libs/rcp/tests/song_builder.h"

namespace rcp_testing {
namespace {

// The played order of the first track of an RCP song with these records, written as the keys
// of its notes and "|" for each measure end ("*" for one the playing adds).
struct Played {
  // Stays false when the song cannot be read, so a broken test file cannot pass for an expanded
  // track.
  bool ok = false;
  std::string order;
  std::string error;
  std::vector<std::string> warnings;
  int64_t endless_end = -1;
};

// G36 is needed for loop counts above 255, which do not fit the count byte of an RCP file, and for
// its own way of naming a measure.
Played play(const std::vector<Event>& events, const rcp::PlayingLimits& limits = {},
            bool g36 = false) {
  SongPlan plan;
  TrackPlan t;
  t.events = events;
  plan.tracks = {t};
  rcp::Song song;
  rcp::Report report;
  Played p;
  if (!rcp::read_song(g36 ? g36_file(plan) : rcp_file(plan), rcp::NameHint::kAny, song, report)) {
    p.error = report.error;
    return p;
  }
  // A new budget for each call, though the type is meant to be shared by the tracks of a song, so
  // one case cannot use up the limits of the next.
  rcp::PlayingBudget budget;
  std::vector<uint32_t> played;
  p.ok = rcp::expand_track(song.tracks[0], song.format, song.timebase, 1, limits, budget, played,
                           p.endless_end, report);
  for (uint32_t index : played) {
    // This has to be tested before the lookup: the mark is 0xFFFFFFFF, far outside the records.
    if (index == rcp::kAddedMeasureEnd) {
      p.order += "*";
      continue;
    }
    int command = song.tracks[0].records[index].command;
    // For a note the command byte is the key itself, so everything below 0x80 is printed as a
    // number.
    if (command < 0x80) {
      p.order += std::to_string(command) + " ";
    } else if (command == rcp::kMeasureEnd) {
      p.order += "| ";
    } else if (command != rcp::kTrackEnd) {
      // The track end leaves no mark, so the expected strings need not mention it. Any other
      // command shows as "?" and makes the comparison fail.
      p.order += "? ";
    }
  }
  p.error = report.error;
  p.warnings = report.warnings;
  return p;
}

Event n(int key) {
  return note(key, 12, 10, 100);
}

// Count 0 means a loop without end, played endless_passes times, which is 2 by default. The inner
// loop starts anew because its start record is met again on the second outer pass and pushes a new
// entry with pass 1: 1 2 2, then 1 2 2.
TEST(TrackExpansion, LoopsAreRepeated) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    std::string order;
  } cases[] = {
      {"three passes", {loop_start(), n(1), measure_end(), loop_end(3), n(2)}, "1 | 1 | 1 | 2 "},
      {"count 0 plays twice", {loop_start(), n(1), loop_end(0), n(2)}, "1 1 2 "},
      {"count 1 plays once", {loop_start(), n(1), loop_end(1), n(2)}, "1 2 "},
      {"an inner loop starts its count anew on each outer pass",
       {loop_start(), n(1), loop_start(), n(2), loop_end(2), loop_end(2)},
       "1 2 2 1 2 2 "},
      {"a loop end without its start is passed over", {n(1), loop_end(3), n(2)}, "1 2 "},
      {"a loop start without its end plays once",
       {loop_start(), n(1), measure_end(), n(2)},
       "1 | 2 "},
  };
  for (const Case& c : cases) {
    Played p = play(c.events);
    EXPECT_TRUE(p.ok) << c.what << ": " << p.error;
    EXPECT_EQ(p.order, c.order) << c.what;
  }
}

TEST(TrackExpansion, ALoopWithoutEndPlaysThePassesAskedAndSaysWhereItEnded) {
  const std::vector<Event> events = {n(1),         loop_start(), n(2),        loop_end(0), n(3),
                                     loop_start(), n(4),         loop_end(0), n(5)};
  Played twice = play(events);
  EXPECT_EQ(twice.order, "1 2 2 3 4 4 5 ");
  // The value is the size of the played order when the last pass ends: 1 2 2 makes 3, and one more
  // pass makes 4. The second endless loop leaves it alone, as it is set only while still negative.
  EXPECT_EQ(twice.endless_end, 3);  // after the second 2: the first loop without end
  rcp::PlayingLimits three;
  three.endless_passes = 3;
  Played p = play(events, three);
  EXPECT_EQ(p.order, "1 2 2 2 3 4 4 4 5 ");
  EXPECT_EQ(p.endless_end, 4);
  EXPECT_TRUE(p.warnings.empty());
  // A loop too long for its count plays as often as one without end, but is none.
  Played long_loop =
      play({loop_start(), note(1, 48, 10, 100), note(2, 48, 10, 100), loop_end(2000)}, three, true);
  EXPECT_EQ(long_loop.order, "1 2 1 2 1 2 ");
  EXPECT_EQ(long_loop.endless_end, -1);
  ASSERT_EQ(long_loop.warnings.size(), 1u);
  EXPECT_EQ(long_loop.warnings[0],
            "track 1: a loop of 2 beats repeated 2000 times is played 3 times");
  EXPECT_EQ(play({loop_start(), n(1), loop_end(2)}).endless_end, -1);
}

// The inner start is not stacked but counted, and its end uses up that count. Without it, the end
// with 3 would close the outer loop. The inner start is met on both outer passes, yet warned of
// once.
TEST(TrackExpansion, LoopsNestedPastTheLimitPlayOnceWithTheirEnds) {
  rcp::PlayingLimits limits;
  limits.max_loop_nesting = 1;
  Played p = play({loop_start(), n(1), loop_start(), n(2), loop_end(3), n(3), loop_end(2)}, limits);
  EXPECT_EQ(p.order, "1 2 3 1 2 3 ");
  ASSERT_EQ(p.warnings.size(), 1u);
  EXPECT_EQ(p.warnings[0], "track 1: loops nested deeper than 1 are played once");
}

// In the chain, record 6 names record 5, itself a same-measure record naming 3. The search goes on
// to 3, but play resumes at 7, after the record that began the chain, not after record 5.
TEST(TrackExpansion, SameMeasuresPlayTheMeasureTheyName) {
  // Records: 0 n1, 1 n2, 2 FD, 3 n3, 4 FD, then what each case adds.
  const std::vector<Event> two_measures = {n(1), n(2), measure_end(), n(3), measure_end()};
  struct Case {
    const char* what;
    std::vector<Event> rest;
    std::string order;
  } cases[] = {
      {"by its offset", {rcp_same_measure(0), n(4), measure_end()}, "1 2 | 3 | 1 2 | 4 | "},
      {"a chain is followed, and returns after its first record",
       {rcp_same_measure(3), rcp_same_measure(5), n(4)},
       "1 2 | 3 | 3 | 3 | 4 "},
      {"one in a measure that is not ended is preceded by a measure end",
       {n(4), rcp_same_measure(3)},
       "1 2 | 3 | 4 *3 | "},
      {"one inside a named measure ends it and returns",
       {n(5), rcp_same_measure(0), n(6), measure_end(), rcp_same_measure(5), n(7)},
       "1 2 | 3 | 5 *1 2 | 6 | 5 *7 "},
      {"repeated in a loop",
       {loop_start(), rcp_same_measure(3), loop_end(2)},
       "1 2 | 3 | 3 | 3 | "},
  };
  for (const Case& c : cases) {
    // The copy puts each case's first record at index 5, which is what the numbers given to
    // rcp_same_measure count on.
    std::vector<Event> events = two_measures;
    events.insert(events.end(), c.rest.begin(), c.rest.end());
    Played p = play(events);
    EXPECT_TRUE(p.ok) << c.what << ": " << p.error;
    EXPECT_EQ(p.order, c.order) << c.what;
  }
}

// A G36 record names its target as the gate less 48, so record 0 is a gate of 48. RCP uses a byte
// offset instead, where record 3 is 44 + 3 * 4 = 56.
TEST(TrackExpansion, G36SameMeasuresCountRecords) {
  Played p = play({n(1), measure_end(), g36_same_measure(0), n(2)}, {}, true);
  EXPECT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.order, "1 | 1 | 2 ");
}

// Records 2 and 3 name each other, so the search gives up after 100 hops. Play then moves on by
// one record and meets the second of the pair, which fails the same way: hence two warnings.
// Messages count records from 1.
TEST(TrackExpansion, AnEndlessSameMeasureChainIsLeftEmpty) {
  Played p = play({n(1), measure_end(), rcp_same_measure(3), rcp_same_measure(2), n(2)});
  EXPECT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.order, "1 | 2 ");
  ASSERT_EQ(p.warnings.size(), 2u);
  EXPECT_EQ(p.warnings[0],
            "track 1: same-measure record 3 starts a chain without end; its measure is left empty");
}

// The target is checked on both sides, before the first record and past the last, before it is
// used as an index.
TEST(TrackExpansion, ASameMeasureOutsideTheTrackStopsTheConversion) {
  for (int index : {-1, 4, 200}) {
    Played p = play({n(1), measure_end(), rcp_same_measure(index)});
    EXPECT_FALSE(p.ok) << index;
    EXPECT_EQ(p.error, "track 1: the same-measure record 3 points outside the track") << index;
  }
}

// A pass is measured once, when the loop end is first reached, and the product is compared with
// the limit: 96 * 2000 = 192000 ticks equals 4000 * 48, while 96 * 1999 = 191904 stays below.
TEST(TrackExpansion, ALoopOfManyBeatsIsPlayedTwice) {
  // Two beats (48 ticks each) repeated 2000 times reach the 4000 beats; 1999 times do not.
  // The count is a byte in RCP files; G36 files hold 16 bits.
  Played at_limit =
      play({loop_start(), note(1, 48, 10, 100), note(2, 48, 10, 100), loop_end(2000)}, {}, true);
  EXPECT_TRUE(at_limit.ok) << at_limit.error;
  EXPECT_EQ(at_limit.order, "1 2 1 2 ");
  ASSERT_EQ(at_limit.warnings.size(), 1u);
  EXPECT_EQ(at_limit.warnings[0], "track 1: a loop of 2 beats repeated 2000 times is played twice");
  Played below =
      play({loop_start(), note(1, 48, 10, 100), note(2, 48, 10, 100), loop_end(1999)}, {}, true);
  EXPECT_TRUE(below.warnings.empty());
  // Each pass writes "1 2 ", four characters.
  EXPECT_EQ(below.order.size(), 1999u * 4);
}

TEST(TrackExpansion, LoopsThatGrowPastTheBudgetStopTheConversion) {
  rcp::PlayingLimits limits;
  limits.max_events = 10000;
  // Must exceed the visits the first bomb makes before it runs out of events, roughly two for each
  // note, or the wrong limit would be named.
  limits.max_work = 100000;
  // Five nested loops of 255 passes of one short note each: no single loop is long, all of them
  // together would play more than a thousand million notes.
  std::vector<Event> bomb;
  // Events run out within the second level of loops, since 255 * 255 is already 65025 notes.
  for (int i = 0; i < 5; ++i) bomb.push_back(loop_start());
  bomb.push_back(note(1, 1, 1, 100));
  for (int i = 0; i < 5; ++i) bomb.push_back(loop_end(255));
  // Loops of nothing at all make no events, only work.
  std::vector<Event> empty_bomb;
  for (int i = 0; i < 5; ++i) empty_bomb.push_back(loop_start());
  for (int i = 0; i < 5; ++i) empty_bomb.push_back(loop_end(255));
  // The message names the limit that stopped it.
  Played notes = play(bomb, limits);
  EXPECT_FALSE(notes.ok);
  EXPECT_EQ(notes.error,
            "track 1: its loops and same measures would play without end (more than 10000 "
            "events); a loop bomb?");
  // With no notes the length of each loop is 0, so the beat limit never shortens one, and only the
  // count of visited records can stop it.
  Played nothing = play(empty_bomb, limits);
  EXPECT_FALSE(nothing.ok);
  EXPECT_EQ(nothing.error,
            "track 1: its loops and same measures would play without end (more than 100000 "
            "records visited); a loop bomb?");
}

}  // namespace
}  // namespace rcp_testing
