#include "libs/rcp/tempo_map.h"

#include <gtest/gtest.h>

#include "libs/rcp/tests/conversion_check.h"
#include "libs/rcp/tests/song_builder.h"

namespace rcp_testing {
namespace {

using Records = std::vector<std::string>;

Records tempo_records(const std::vector<rcp::TempoChange>& changes, int timebase, int64_t end,
                      int header = 120, const rcp::SetupTempo& setup = {}) {
  rcp::EventList events;
  rcp::PlayingBudget budget;
  rcp::Report report;
  EXPECT_TRUE(
      rcp::add_tempo_events(header, timebase, changes, end, setup, {}, budget, events, report));
  const slg::Track& track = events.finish(0);
  Records records;
  for (const slg::Event& e : track.events) {
    uint32_t us = static_cast<uint32_t>(track.bytes[e.offset]) << 16 |
                  static_cast<uint32_t>(track.bytes[e.offset + 1]) << 8 | track.bytes[e.offset + 2];
    records.push_back(std::to_string(e.tick) + ": " + std::to_string(us));
  }
  return records;
}

TEST(TempoMap, ChangesScaleTheHeadersTempo) {
  // 120 scaled by 32/64, then by 96/64 (not by the tempo in force), then an unchanged one.
  EXPECT_EQ(tempo_records({{96, 32, 0}, {192, 96, 0}, {288, 96, 0}}, 48, 1000),
            (Records{"0: 500000", "96: 1000000", "192: 333333"}));
  // Of changes at one tick the last counts; none is written at the song's end or after it.
  EXPECT_EQ(tempo_records({{96, 32, 0}, {96, 128, 0}, {1000, 32, 0}}, 48, 1000),
            (Records{"0: 500000", "96: 250000"}));
}

TEST(TempoMap, AGradualChangeRampsInSteps) {
  // 120 to 240 at rate 10, 156 48ths of a beat long: a step every two ticks at timebase 48.
  Records ramp = tempo_records({{0, 128, 10}}, 48, 10000);
  ASSERT_EQ(ramp.size(), 79u);
  EXPECT_EQ(ramp[0], "0: 500000");
  EXPECT_EQ(ramp[1], "2: " + std::to_string(60000000 / 121));
  EXPECT_EQ(ramp[77], "154: " + std::to_string(60000000 / 238));
  EXPECT_EQ(ramp[78], "156: 250000");
  // At timebase 480 the same ramp takes ten times the ticks; a change cuts it short.
  Records cut = tempo_records({{0, 128, 10}, {100, 64, 0}}, 480, 10000);
  EXPECT_EQ(cut[1], "20: " + std::to_string(60000000 / 121));
  EXPECT_EQ(cut.back(), "100: 500000");
  EXPECT_EQ(cut.size(), 6u);
  // A ramp down from the tempo the ramp before reached.
  Records down = tempo_records({{0, 128, 10}, {78, 64, 255}}, 48, 100000);
  EXPECT_EQ(down[39], "78: " + std::to_string(60000000 / 180));
  EXPECT_EQ(down.back(), "93: 500000");  // rate 255 takes 15 48ths
}

TEST(TempoMap, TheStepsOfARampCountAgainstTheLimitOfEvents) {
  // The ramp of 120 to 240 at rate 10 writes 78 metas besides the header's tempo; the change
  // itself was counted as its track was played.
  rcp::PlayingLimits limits;
  limits.max_events = 100;
  for (uint64_t played : {22, 23}) {
    rcp::EventList events;
    rcp::PlayingBudget budget;
    budget.events = played;
    rcp::Report report;
    const bool ok =
        rcp::add_tempo_events(120, 48, {{0, 128, 10}}, 10000, {}, limits, budget, events, report);
    EXPECT_EQ(ok, played == 22) << played;
    EXPECT_EQ(report.error, ok ? ""
                               : "its tracks and the steps of its gradual tempo changes would "
                                 "make more than 100 events; a loop bomb?");
  }
}

TEST(TempoMap, AfterASetupMeasure) {
  // Its own tempo, then the song's where the song starts; changes a tick shift moved into the
  // setup count where the song starts, the latest of them last.
  EXPECT_EQ(
      tempo_records({{190, 128, 0}, {186, 32, 0}, {200, 96, 0}}, 48, 1000, 120, {192, 1500000}),
      (Records{"0: 1500000", "192: 500000", "192: 250000", "200: 333333"}));
  // A setup the song's tempo is slow enough for: that tempo from the start.
  EXPECT_EQ(tempo_records({{100, 128, 0}}, 48, 1000, 120, {192, 0}),
            (Records{"0: 500000", "192: 250000"}));
}

TEST(TempoMap, ExtremeTempos) {
  EXPECT_EQ(rcp::tempo_microseconds(0), 0xFFFFFFu);
  EXPECT_EQ(rcp::tempo_microseconds(1), 0xFFFFFFu);
  EXPECT_EQ(rcp::tempo_microseconds(60), 1000000u);
  EXPECT_EQ(rcp::tempo_microseconds(int64_t{65535} * 65535 / 64), 1u);
}

TEST(TempoMap, ASongsTempoCommandsReachTheConductor) {
  SongPlan song;
  song.tempo = 100;
  TrackPlan t;
  t.events = {note(60, 48, 10, 100), command(rcp::kTempoChange, 48, 128), note(62, 48, 10, 100),
              command(rcp::kTempoChange, 0, 0), note(64, 48, 10, 100)};
  song.tracks = {t};
  Converted c = convert(rcp_file(song));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(tempos(c), (Records{"0: 100", "48: 200"}));
  EXPECT_TRUE(c.warned("track 1: a tempo change by 0 is left out"));
}

}  // namespace
}  // namespace rcp_testing
