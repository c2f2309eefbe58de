/*
 * Builds tracks through EventList, adds them to an SmfAssembly and compares the finished file byte
 * for byte, the conductor in front although it is handed over last. A gap no delta time can hold
 * must be refused with the caller's own message and leave the track count alone. The tempo and
 * meter helpers are checked at the edges of what their metas can say.
 */
#include "libs/converter/smf_assembly.h"

#include <gtest/gtest.h>

#include "libs/converter/event_list.h"
#include "libs/slg/tests/test_support.h"

namespace converter {
namespace {

using slg_testing::bytes;

TEST(SmfAssembly, TheConductorComesFirstAndRunningStatusHolds) {
  SmfAssembly smf;
  EventList part;
  part.meta(0, kMetaTrackName, "A");
  part.channel(0, 0x90, 60, 100);
  part.channel(48, 0x90, 60, 0);
  part.channel(24, 0x90, 64, 90);  // added late, played in its place
  Report report;
  ASSERT_TRUE(smf.add_track(part.finish(96), "part 1", report));
  EventList conductor;
  conductor.time_signature(0, 3, 4);
  conductor.tempo(0, tempo_microseconds(120));
  std::string out;
  ASSERT_TRUE(smf.finish(conductor.finish(96), 48, "conductor", out, report));
  // The event added late lands at 24, so the deltas are 0, 24 and 24, with one 0x90 serving all
  // three; the end at 96 comes 48 later. 120 quarters a minute is 500000 microseconds, 07 A1 20.
  EXPECT_EQ(out, slg_testing::smf_file(1, 48,
                                       {bytes({0, 0xFF, 0x58, 4, 3, 2, 24, 8, 0, 0xFF, 0x51, 3,
                                               0x07, 0xA1, 0x20, 96, 0xFF, 0x2F, 0}),
                                        bytes({0, 0xFF, 0x03, 1, 'A', 0, 0x90, 60, 100, 24, 64, 90,
                                               24, 60, 0, 48, 0xFF, 0x2F, 0})}));
}

TEST(SmfAssembly, EventsTooFarApartAreRefusedWithTheTracksMessage) {
  SmfAssembly smf;
  EventList part;
  part.channel(0, 0x90, 60, 100);
  // Widened first, so that adding 1 is done in 64 bits.
  part.channel(int64_t{slg::kMaxDelta} + 1, 0x80, 60, 0);
  Report report;
  EXPECT_FALSE(smf.add_track(part.finish(0), "part 2 holds events too far apart", report));
  EXPECT_EQ(report.error, "part 2 holds events too far apart");
  EXPECT_EQ(smf.tracks_added(), 0);
}

TEST(SmfAssembly, TempoAndMeterValues) {
  // The meta has three data bytes, so tempo 0 gets the largest value they hold instead of a
  // division by zero.
  EXPECT_EQ(tempo_microseconds(0), 0xFFFFFFu);
  EXPECT_EQ(tempo_microseconds(60), 1000000u);
  EXPECT_EQ(tempo_microseconds(480), 125000u);
  EXPECT_TRUE(is_time_signature(6, 4));
  EXPECT_TRUE(is_time_signature(1, 128));
  // The meta keeps the denominator as a power of two, which 6 is not.
  EXPECT_FALSE(is_time_signature(3, 6));
  EXPECT_FALSE(is_time_signature(0, 4));
  EXPECT_FALSE(is_time_signature(4, 256));
}

}  // namespace
}  // namespace converter
