/*
 * Checks the rebuilding of time signatures at two levels. The first two tests call the vote over
 * measure lengths and the choice of a meter directly with tables of cases; the last two build
 * whole songs, convert them and compare the time signatures that come out, with their ticks.
 */
#include "libs/rcp/meter_rebuild.h"

#include <gtest/gtest.h>

#include "libs/rcp/tests/conversion_check.h"
#include "libs/rcp/tests/song_builder.h"

namespace rcp_testing {
namespace {

using Lengths = std::vector<int64_t>;

// In the fourth case 192 wins the first measure and the third track drops out. The second measure
// is then a tie of 144 and 192, which the first track wins; were the third still counted, 192
// would have two votes.
TEST(MeterRebuild, TheLengthMostTracksGiveAndTheTracksThatAgree) {
  struct Case {
    const char* what;
    std::vector<Lengths> tracks;
    Lengths agreed;
  } cases[] = {
      {"one track", {{192, 144}}, {192, 144}},
      {"the most tracks win", {{192, 96}, {144, 144}, {144, 144}}, {144, 144}},
      {"on a tie the first in track order", {{192}, {144}}, {192}},
      {"a track that differed no longer counts",
       {{192, 144, 144}, {192, 192, 96}, {144, 192, 192}},
       {192, 144, 144}},
      {"the agreeing tracks that go on decide alone",
       {{192}, {192, 96}, {144, 144, 144}},
       {192, 96}},
      {"no tracks", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rcp::agreed_measure_lengths(c.tracks), c.agreed) << c.what;
  }
}

// 60 ticks at timebase 48 are no whole number of quarters (48) or eighths (24) but five sixteenths
// (12). The last case is 256 quarters, one more than a numerator may be, and finer beats only
// raise the count.
TEST(MeterRebuild, MeterOfAMeasure) {
  struct Case {
    int64_t length;
    int timebase;
    rcp::Meter current;
    bool found;
    rcp::Meter meter;
  } cases[] = {
      {192, 48, {4, 4}, true, {4, 4}},   {144, 48, {4, 4}, true, {3, 4}},
      {144, 48, {6, 8}, true, {6, 8}},  // the meter in force stays where it fits
      {168, 48, {4, 4}, true, {7, 8}},   {60, 48, {4, 4}, true, {5, 16}},
      {384, 48, {4, 4}, true, {8, 4}},   {1920, 480, {4, 4}, true, {4, 4}},
      {1680, 480, {4, 4}, true, {7, 8}}, {2400, 480, {4, 4}, true, {5, 4}},
      {45, 30, {4, 4}, true, {3, 8}},    {50, 30, {4, 4}, false, {}},  // no whole beat
      {6, 48, {4, 4}, true, {1, 32}},    {48 * 4 * 64, 48, {4, 4}, false, {}},
  };
  for (const Case& c : cases) {
    rcp::Meter meter;
    EXPECT_EQ(rcp::meter_for(c.length, c.timebase, c.current, meter), c.found) << c.length;
    // On false meter_for leaves its result untouched, so there is nothing to compare.
    if (c.found) {
      EXPECT_EQ(meter.numerator, c.meter.numerator) << c.length << " at " << c.timebase;
      EXPECT_EQ(meter.denominator, c.meter.denominator) << c.length << " at " << c.timebase;
    }
  }
}

TEST(MeterRebuild, TimeSignaturesFollowTheMeasuresAtAnyTimebase) {
  for (int timebase : {48, 96, 120, 480}) {
    int q = timebase;
    SongPlan song;
    song.timebase = timebase;
    song.numerator = 3;
    song.denominator = 4;
    // 3/4, 3/4, 4/4, 7/8, in a G36 file, whose steps are 16 bits.
    SongPlan g = song;
    TrackPlan t;
    t.events = {note(60, 3 * q, 10, 100),
                measure_end(),
                note(62, 3 * q, 10, 100),
                measure_end(),
                note(64, 4 * q, 10, 100),
                measure_end(),
                note(65, 3 * q, 10, 100),
                note(67, q / 2, 10, 100),
                measure_end()};
    // A track of other lengths that is outvoted.
    TrackPlan other;
    // Its 4/4 loses the first measure by one vote to two, and from then on its lengths no longer
    // count.
    other.events = {note(50, 4 * q, 10, 100), measure_end(), note(50, q, 10, 100), measure_end()};
    g.tracks = {t, other, t};
    Converted c = convert(g36_file(g));
    ASSERT_TRUE(c.ok) << c.error;
    // The third measure starts after two of 3q, the fourth 4q later. The second 3/4 brings no
    // event of its own.
    int t2 = 6 * q, t3 = 10 * q;
    EXPECT_EQ(time_signatures(c), (std::vector<std::string>{"0: 3/4", std::to_string(t2) + ": 4/4",
                                                            std::to_string(t3) + ": 7/8"}))
        << timebase;
  }
}

// 144 ticks are as long in 6/8 as in 3/4, so the header decides which is written: 6/8 stays, while
// under a 4/4 header the search finds 3/4.
TEST(MeterRebuild, TheHeadersMeterComesFirstUnlessTheFirstMeasureSaysOtherwise) {
  SongPlan six_eight;
  six_eight.numerator = 6;
  six_eight.denominator = 8;
  TrackPlan t;
  t.events = {note(60, 144, 10, 100), measure_end(), note(60, 192, 10, 100), measure_end()};
  six_eight.tracks = {t};
  EXPECT_EQ(time_signatures(convert(rcp_file(six_eight))),
            (std::vector<std::string>{"0: 6/8", "144: 4/4"}));
  SongPlan four_four;
  TrackPlan waltz;
  waltz.events = {note(60, 144, 10, 100), measure_end()};
  four_four.tracks = {waltz};
  EXPECT_EQ(time_signatures(convert(rcp_file(four_four))), (std::vector<std::string>{"0: 3/4"}));
  SongPlan odd;
  odd.numerator = 3;
  odd.denominator = 5;
  odd.tracks = {waltz};
  Converted c = convert(rcp_file(odd));
  EXPECT_EQ(time_signatures(c), (std::vector<std::string>{"0: 3/4"}));
  EXPECT_TRUE(c.warned("the header's meter 3/5 is no time signature; 4/4 is taken"));
}

}  // namespace
}  // namespace rcp_testing
