/*
 * Checks the grid by positions worked out by hand, by reading ticks to positions and back, and by
 * comparing two grids that should agree. The comparisons cover meters repeated without effect and
 * early meters forgotten. Ticks are written as sums of measure lengths, 1920 for 4/4 at timebase
 * 480 and 384 at 96, so that each meter's place can be followed.
 */
#include "libs/slg/meter_grid.h"

#include <gtest/gtest.h>

namespace slg {
namespace {

// Leaves out beat_ticks, so tests that care about the beat's length look at it separately.
std::string text(const Position& p) {
  return std::to_string(p.measure) + "|" + std::to_string(p.beat) + "|" + std::to_string(p.tick);
}

TEST(MeterGrid, PositionsCountBeatsOfTheDenominatorNote) {
  MeterGrid grid(480);
  grid.apply(1920 * 2, 3, 2);         // 3/4 from measure 3
  grid.apply(1920 * 2 + 1440, 6, 3);  // 6/8 from measure 4
  struct Case {
    uint32_t tick;
    const char* position;
  } cases[] = {
      {0, "1|1|0"},    {479, "1|1|479"},      {480, "1|2|0"},
      {1920, "2|1|0"}, {3840, "3|1|0"},       {5279, "3|3|479"},
      {5280, "4|1|0"}, {5280 + 240, "4|2|0"}, {5280 + 1440, "5|1|0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(grid.position_of(c.tick)), c.position) << c.tick;
  }
  // A beat of 6/8 is an eighth, 480 * 4 / 8 = 240 ticks.
  EXPECT_EQ(grid.position_of(5280).beat_ticks, 240u);
}

TEST(MeterGrid, MeterInsideAMeasureCutsItShort) {
  MeterGrid grid(480);
  grid.apply(1920 + 960, 3, 2);  // at 2|3|0 of 4/4: measure 3 begins there
  EXPECT_EQ(text(grid.position_of(1920 + 959)), "2|2|479");
  EXPECT_EQ(text(grid.position_of(1920 + 960)), "3|1|0");
  EXPECT_EQ(text(grid.position_of(1920 + 960 + 1440)), "4|1|0");
  // The cut measure still reads in its own meter.
  uint32_t tick;
  // 2|3|0 and 3|1|0 name the same tick, 2880: the first counts on in 4/4, the second from the cut.
  ASSERT_TRUE(grid.tick_of({2, 3, 0, 0}, &tick));
  EXPECT_EQ(tick, 1920u + 960);
}

TEST(MeterGrid, EveryTickReadsBackFromItsPositions) {
  MeterGrid grid(96);
  // Tick 1252 is 100 ticks into measure 4, so 5/8 begins measure 5 there. The meters after it, at
  // 2212 and 2980, fall on bar lines.
  grid.apply(384 * 3 + 100, 5, 3);  // off a bar line
  grid.apply(384 * 3 + 100 + 240 * 4, 2, 1);
  grid.apply(384 * 3 + 100 + 240 * 4 + 384 * 2, 7, 4);
  for (uint32_t t = 0; t < 6000; ++t) {
    uint32_t back = 0;
    Position p = grid.position_of(t);
    ASSERT_TRUE(grid.tick_of(p, &back));
    ASSERT_EQ(back, t) << text(p);
    EXPECT_LT(p.tick, p.beat_ticks);
    if (grid.starts_measure(t)) {
      // The cut measure is covered too: tick 1252 is written before the bar as 4|2|4, its 100
      // ticks being one beat of 96 and 4 over.
      Position before = grid.position_before_bar(t);
      EXPECT_EQ(before.measure, p.measure - 1) << t;
      EXPECT_EQ(p.beat, 1);
      ASSERT_TRUE(grid.tick_of(before, &back));
      EXPECT_EQ(back, t) << text(before);
    }
  }
}

// A meter repeated on a bar line moves nothing; repeated inside a measure it still cuts it
// short, and a meter after a repeat at the same tick still takes its place.
TEST(MeterGrid, RepeatedMetersLeaveEveryPositionWhereItWas) {
  MeterGrid plain(96);
  plain.apply(384 * 2, 3, 2);
  plain.apply(384 * 2 + 288 * 2 + 100, 3, 2);  // inside measure 5: it cuts it short
  plain.apply(384 * 2 + 288 * 5 + 100, 6, 3);
  MeterGrid repeated(96);
  repeated.apply(384, 4, 2);  // 4/4 again at measure 2
  repeated.apply(384 * 2, 3, 2);
  repeated.apply(384 * 2 + 288, 3, 2);  // 3/4 again at measure 4
  // Kept although it is the same 3/4, since 676 ticks after the meter at 768 is not a bar line:
  // 676 = 2 * 288 + 100. It begins measure 6.
  repeated.apply(384 * 2 + 288 * 2 + 100, 3, 2);
  // This repeat stands 864 = 3 * 288 ticks after the cut, on a bar line, so it is not stored and
  // the 6/8 below is appended to the list.
  repeated.apply(384 * 2 + 288 * 5 + 100, 3, 2);  // repeated, then replaced at its tick
  repeated.apply(384 * 2 + 288 * 5 + 100, 6, 3);
  for (uint32_t t = 0; t < 6000; ++t) {
    ASSERT_EQ(text(repeated.position_of(t)), text(plain.position_of(t))) << t;
    ASSERT_EQ(repeated.starts_measure(t), plain.starts_measure(t)) << t;
  }
  for (int64_t measure = 1; measure < 20; ++measure) {
    uint32_t a = 0, b = 0;
    // Beat 2, tick 5 runs past the end of the cut measure 5, which has only 100 ticks: it gives
    // 1344 + 101 = 1445 in both grids.
    ASSERT_TRUE(repeated.tick_of({measure, 2, 5, 0}, &a));
    ASSERT_TRUE(plain.tick_of({measure, 2, 5, 0}, &b));
    EXPECT_EQ(a, b) << measure;
  }
}

TEST(MeterGrid, BarLineWrittenAsTheEndOfTheMeasureBefore) {
  MeterGrid grid(480);
  EXPECT_FALSE(grid.starts_measure(0));
  EXPECT_TRUE(grid.starts_measure(1920 * 8));
  EXPECT_EQ(text(grid.position_before_bar(1920 * 8)), "8|5|0");
  grid.apply(1920 * 8, 3, 2);  // 3/4 from measure 9: measure 8 was still 4/4
  // The new meter starts at this very tick, yet the answer must still count beats in the 4/4 of
  // measure 8.
  EXPECT_EQ(text(grid.position_before_bar(1920 * 8)), "8|5|0");
  EXPECT_EQ(text(grid.position_before_bar(1920 * 8 + 1440)), "9|4|0");
}

TEST(MeterGrid, OnlyWholeBeatsMoveTheGrid) {
  struct Case {
    int timebase, numerator, power;
    bool moves;
  } cases[] = {
      {480, 4, 2, true},    {480, 6, 3, true},   {1, 4, 2, true},    {1, 6, 3, false},
      {48, 3, 6, true},     {48, 3, 7, false},   {480, 0, 2, false}, {32767, 4, 0, true},
      {32767, 4, 3, false}, {480, 4, 31, false},
  };
  // At timebase 48 a whole note has 192 ticks: 192 / 64 = 3 is a whole beat, while 192 / 128 is
  // not.
  for (const Case& c : cases) {
    EXPECT_EQ(MeterGrid::moves_grid(c.timebase, c.numerator, c.power), c.moves)
        << c.timebase << " " << c.numerator << "/2^" << c.power;
  }
}

TEST(MeterGrid, PositionsPastTheRangeAreRefused) {
  MeterGrid grid(480);
  uint32_t tick;
  // 1118481 measures of 1920 ticks lie before it; one measure more would start at 2147485440, out
  // of range.
  EXPECT_TRUE(grid.tick_of({1118482, 1, 0, 0}, &tick));  // starts at 2147483520
  EXPECT_FALSE(grid.tick_of({1118483, 1, 0, 0}, &tick));
  EXPECT_FALSE(grid.tick_of({9999999999LL, 1, 0, 0}, &tick));
  EXPECT_FALSE(grid.tick_of({1, 1, 2147483648LL, 0}, &tick));
  EXPECT_FALSE(grid.tick_of({0, 1, 0, 0}, &tick));
  EXPECT_FALSE(grid.tick_of({1, 0, 0, 0}, &tick));
  EXPECT_TRUE(grid.tick_of({1, 9, 0, 0}, &tick));  // beats past the meter run on
  EXPECT_EQ(tick, 480u * 8);
}

TEST(MeterGrid, ForgettingEarlyMetersKeepsEveryLaterPosition) {
  MeterGrid whole(96);
  MeterGrid short_memory(96);
  uint32_t tick = 0;
  for (int i = 0; i < 200; ++i) {
    const int numerator = 2 + i % 5;
    const int power = 1 + i % 3;
    whole.apply(tick, numerator, power);
    short_memory.apply(tick, numerator, power);
    // As soon as a ninth meter is stored, only the newest stays, so the grid forgets many times
    // over.
    short_memory.forget_early_meters(1, 8);
    tick += 96 * 3 + static_cast<uint32_t>(i % 7) * 24;  // on and off the bar lines
  }
  // The last meter began 360 ticks before `tick` (288 + 3 * 24), so the comparison starts 72 ticks
  // inside it, where even a grid holding that meter alone must answer. Equal measure numbers show
  // that the count survives the forgetting.
  for (uint32_t at = tick - 96 * 3; at < tick + 96 * 40; at += 13) {
    const Position a = whole.position_of(at);
    const Position b = short_memory.position_of(at);
    EXPECT_EQ(a.measure, b.measure) << at;
    EXPECT_EQ(a.beat, b.beat) << at;
    EXPECT_EQ(a.tick, b.tick) << at;
    EXPECT_EQ(whole.starts_measure(at), short_memory.starts_measure(at)) << at;
  }
}

}  // namespace
}  // namespace slg
