#include "merge/song_rescale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "merge/slg_text.h"

namespace quon {
namespace {

TEST(SongRescale, TicksGoToTheNearestWholeTickHalvesToTheEvenOne) {
  struct Case {
    int64_t ticks;
    int timebase, reference;
    int64_t rescaled;
  } cases[] = {
      {0, 96, 480, 0},      {10, 96, 480, 50},
      {7, 384, 480, 9},                    // 8.75
      {1, 2, 5, 2},         {3, 2, 5, 8},  // 2.5 and 7.5
      {24, 384, 1000, 62},                 // 62.5 exactly, which single precision made 63
      {1, 360, 480, 1},     {2, 360, 480, 3},
      {359, 360, 480, 479}, {int64_t{1} << 40, 1, 32767, (int64_t{1} << 40) * 32767},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rescaled_tick(c.ticks, c.timebase, c.reference), c.rescaled)
        << c.ticks << " from " << c.timebase << " to " << c.reference;
  }
}

// The lines of a song rescaled, its first track's lines learnt first (those up to the first
// that is not a meter or tempo).
std::vector<std::string> rescaled(const std::vector<std::string>& lines, int timebase,
                                  int reference, SongRescale* kept = nullptr) {
  SongRescale rescale(timebase, reference);
  for (const std::string& line : lines) rescale.learn_first_track_line(line);
  std::vector<std::string> written;
  for (const std::string& line : lines) {
    std::string out;
    rescale.rescale_position_line(line, out);
    written.push_back(out);
  }
  if (kept != nullptr) *kept = rescale;
  return written;
}

TEST(SongRescale, WhereTheBarsAgreeTheTicksOfTheFieldsAreRescaled) {
  struct Case {
    const char* line;
    int timebase, reference;
    const char* written;
  } cases[] = {
      {"2|1|010 01:NOTE C4 100   1|010", 96, 480, "2|1|050 01:NOTE C4 100   1|050"},
      {"1|1|000 @TEMPO 120", 96, 480, "1|1|000 @TEMPO 120"},
      {"3|2|007 01:CC 7 100", 384, 480, "3|2|009 01:CC 7 100"},
      {"1|1|400 01:CC 7 100", 96, 480, "1|1|2000 01:CC 7 100"},  // widened
      {"4|1|1919 01:CC 7 100", 480, 960, "4|1|3838 01:CC 7 100"},
      {"8|5|000 @EOT", 360, 480, "8|5|000 @EOT"},  // an end on a bar line stays one
      {"1|1|000 01:NOTE C4 100   1|100", 360, 480, "1|1|000 01:NOTE C4 100   1|133"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rescaled({c.line}, c.timebase, c.reference)[0], c.written) << c.line;
  }
}

TEST(SongRescale, AReleaseStaysAmongTheEventsOfItsTick) {
  // At 360 to 480 a note from tick 2 to 4 and the pedal lifted at 4, after the release: the
  // note's start goes to 3 (2.67) and its release to 5 (5.33), where the pedal goes too. The
  // length rounded on its own (2.67 to 3) would release it at 6, after the pedal.
  EXPECT_EQ(rescaled({"1|1|002 01:NOTE C4 100   0|002", "1|1|004 01:CC 64 0"}, 360, 480),
            (std::vector<std::string>{"1|1|003 01:NOTE C4 100   0|002", "1|1|005 01:CC 64 0"}));
  // Two notes on one key that end one tick apart still end in that order.
  EXPECT_EQ(rescaled({"1|1|001 01:NOTE C4 100   0|002", "1|1|002 01:NOTE C4 90   0|002"}, 100, 110),
            (std::vector<std::string>{"1|1|001 01:NOTE C4 100   0|002",
                                      "1|1|002 01:NOTE C4 90   0|002"}));
}

TEST(SongRescale, LinesAfterAMeterThatMovesTheBarsOnlyAtTheMergedTimebaseArePlacedAnew) {
  // At 360 a meter of 1/128 has no whole beat and changes no bar; at 480 it has one (15 ticks).
  const std::vector<std::string> lines = {
      "1|1|000 @BEAT 4/4 default", "7|4|102 @BEAT 1/128", "9|1|000 01:CC 7 1",
      "9|2|149 @BEAT 3/4",         "12|4|000 @BEAT 6/8",  "12|4|000 @EOT",
  };
  SongRescale rescale(1, 1);
  EXPECT_EQ(rescaled(lines, 360, 480, &rescale),
            (std::vector<std::string>{
                "1|1|000 @BEAT 4/4 default",
                "7|4|136 @BEAT 1/128",  // 13096, in the 4/4 bar it cuts short
                "158|1|014 01:CC 7 1",  // 15360: 150 bars of 15 ticks and 14 after 13096
                "204|1|003 @BEAT 3/4",  // 16039
                "207|4|000 @BEAT 6/8",  // 20359, the end of the bar before
                "207|4|000 @EOT",
            }));
  EXPECT_TRUE(rescale.bars_differ());
  EXPECT_EQ(rescale.last_measure_ending_at(rescale.merged_tick(15269)), 207);
  // Each line written lies at the merged tick of where it lay.
  const SongMeters& merged = rescale.merged_bars();
  EXPECT_EQ(merged.tick_of(158, 1, 14), rescale.merged_tick(8 * 1440));
  EXPECT_EQ(merged.tick_of(207, 4, 0), rescale.merged_tick(15269));
}

TEST(SongRescale, ASongWhoseMeterCountsOnlyAtItsOwnTimebaseStartsIn4By4) {
  // 6/8 at 480 has beats of 240 ticks; at 1137 its eighth notes are 568.5 ticks, so it leaves the
  // bars as they are: the song starts in 4/4 and its lines are placed in 4/4 bars.
  const std::vector<std::string> lines = {"1|1|000 @BEAT 6/8", "1|2|000 01:CC 1 2",
                                          "2|1|000 01:CC 1 3", "3|1|000 @EOT"};
  SongRescale rescale(1, 1);
  EXPECT_EQ(rescaled(lines, 480, 1137, &rescale),
            (std::vector<std::string>{"1|1|000 @BEAT 6/8", "1|1|568 01:CC 1 2", "1|4|000 01:CC 1 3",
                                      "2|3|000 @EOT"}));
  EXPECT_TRUE(rescale.needs_default_meter());
  EXPECT_EQ(rescale.last_measure_ending_at(rescale.merged_tick(2880)), 2);
  EXPECT_FALSE(SongRescale(480, 960).needs_default_meter());
  SongRescale whole(96, 480);
  whole.learn_first_track_line("1|1|000 @BEAT 6/8");
  EXPECT_FALSE(whole.needs_default_meter());
  EXPECT_FALSE(whole.bars_differ());
}

TEST(SongRescale, MergedTicksKeepTheirOrderAndBarLinesStayBarLines) {
  // Meters inside bars at ticks that rescale to fractions, at a ratio below 1.5.
  for (int reference : {481, 500, 719, 1000}) {
    SongRescale rescale(480, reference);
    rescale.learn_meter(0, 3, 4);
    rescale.learn_meter(1441 + 7, 5, 8);
    rescale.learn_meter(1448 + 3 * 1200 + 1, 2, 4);
    for (int64_t tick = 1; tick < 20000; ++tick) {
      ASSERT_LT(rescale.merged_tick(tick - 1), rescale.merged_tick(tick)) << tick;
      if (rescale.own_bars().starts_bar(tick)) {
        EXPECT_TRUE(rescale.merged_bars().starts_bar(rescale.merged_tick(tick)) ||
                    rescale.bars_differ())
            << tick << " to " << reference;
      }
    }
  }
}

}  // namespace
}  // namespace quon
