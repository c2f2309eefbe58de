#include "merge/song_meters.h"

#include <gtest/gtest.h>

namespace quon {
namespace {

TEST(SongMeters, OnlyMetersOfWholeBeatsMoveTheBars) {
  struct Case {
    int timebase;
    int64_t numerator;
    int64_t denominator;
    bool moves;
  } cases[] = {
      {480, 3, 4, true},   {480, 6, 8, true},       {480, 0, 4, false},  // no beats
      {480, 4, 3, false},                                                // not a power of two
      {480, 6, 128, true}, {480, 6, 256, false},                         // 7.5 ticks a beat
      {1, 6, 8, false},    {96, 5, 1 << 21, false},                      // beyond 2^20
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SongMeters::moves_bars(c.timebase, c.numerator, c.denominator), c.moves)
        << c.numerator << "/" << c.denominator << " at " << c.timebase;
  }
}

TEST(SongMeters, PositionsAndTicksUnderChangingMeters) {
  // 4/4, then 3/4 from bar 3, then 6/8 cutting bar 5 short at its second beat.
  SongMeters meters(480);
  meters.apply(3840, 3, 4);
  meters.apply(3840 + 2 * 1440 + 480, 6, 8);
  struct Case {
    int64_t measure, beat, tick;
    int64_t at;
  } cases[] = {
      {1, 1, 0, 0},       {2, 4, 479, 3839},
      {3, 1, 0, 3840},    {2, 5, 0, 3840},  // a beat past a 4/4 bar is the next bar's first
      {1, 1, 1920, 1920},                   // so is a tick past it
      {5, 2, 0, 7200},    {6, 1, 0, 7200},
      {6, 2, 0, 7440},    {7, 1, 0, 7200 + 1440},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(meters.tick_of(c.measure, c.beat, c.tick), c.at)
        << c.measure << "|" << c.beat << "|" << c.tick;
  }
  struct Back {
    int64_t at;
    BarPosition position;
    bool starts_bar;
  } backs[] = {
      {0, {1, 1, 0}, false},  // the first bar line is no bar after the first
      {1919, {1, 4, 479}, false}, {1920, {2, 1, 0}, true}, {5280, {4, 1, 0}, true},
      {5760, {4, 2, 0}, false},   {7200, {6, 1, 0}, true}, {7470, {6, 2, 30}, false},
      {8640, {7, 1, 0}, true},
  };
  for (const Back& b : backs) {
    const BarPosition got = meters.position_of(b.at);
    EXPECT_EQ(got.measure, b.position.measure) << b.at;
    EXPECT_EQ(got.beat, b.position.beat) << b.at;
    EXPECT_EQ(got.tick, b.position.tick) << b.at;
    EXPECT_EQ(meters.starts_bar(b.at), b.starts_bar) << b.at;
  }
}

TEST(SongMeters, AMeterAndAnEndOnABarLineAreWrittenInTheBarsBeforeThem) {
  // 4/4, then 3/4 from bar 3, then 6/8 cutting bar 5 short at its second beat (7200).
  SongMeters meters(480);
  meters.apply(3840, 3, 4);
  meters.apply(7200, 6, 8);
  struct Case {
    int64_t at;
    BarPosition before_meter;
    BarPosition end_of_bar;
  } cases[] = {
      {3840, {3, 1, 0}, {2, 5, 0}},  // a meter on a bar line stands in the new bar
      {7200, {5, 2, 0}, {5, 2, 0}},  // one inside a bar in the bar it cuts short
      {5280, {4, 1, 0}, {3, 4, 0}}, {8640, {7, 1, 0}, {6, 7, 0}}, {0, {1, 1, 0}, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    const BarPosition before = meters.position_before_meter(c.at);
    EXPECT_EQ(before.measure, c.before_meter.measure) << c.at;
    EXPECT_EQ(before.beat, c.before_meter.beat) << c.at;
    EXPECT_EQ(before.tick, c.before_meter.tick) << c.at;
    const BarPosition end = meters.end_of_bar_before(c.at);
    EXPECT_EQ(end.measure, c.end_of_bar.measure) << c.at;
    EXPECT_EQ(end.beat, c.end_of_bar.beat) << c.at;
    EXPECT_EQ(end.tick, c.end_of_bar.tick) << c.at;
  }
}

TEST(SongMeters, ASecondMeterAtOneTickReplacesTheFirst) {
  SongMeters meters(480);
  meters.apply(0, 3, 4);
  meters.apply(0, 2, 4);
  EXPECT_EQ(meters.tick_of(2, 1, 0), 960);
}

}  // namespace
}  // namespace quon
