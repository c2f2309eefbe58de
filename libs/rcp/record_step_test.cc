#include "libs/rcp/record_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "libs/rcp/tests/conversion_check.h"
#include "libs/rcp/tests/song_builder.h"

namespace rcp_testing {
namespace {

// Every command a track can play (those of loops, same measures and continuations are taken up
// before playing), each with a step of 12 before a note: the note starts where played_step says,
// and the player passes over exactly the commands is_known_command does not know.
TEST(RecordStep, ThePlayerTakesEveryCommandsTimeAsPlayedStepSays) {
  for (int code = 0x80; code <= 0xFD; ++code) {
    if (code == rcp::kContinuation || code == rcp::kLoopEnd || code == rcp::kLoopStart ||
        code == rcp::kSameMeasure) {
      continue;
    }
    char what[32];
    std::snprintf(what, sizeof what, "command 0x%02X", code);
    SongPlan song;
    TrackPlan t;
    t.channel = 0;
    // A channel change to channel 1, so that the note is still played.
    t.events = {command(code, 12, code == rcp::kChannelChange ? 1 : 0), note(60, 12, 10, 100)};
    song.tracks = {t};
    Converted c = convert(rcp_file(song));
    ASSERT_TRUE(c.ok) << what << ": " << c.error;
    const auto code_byte = static_cast<uint8_t>(code);
    rcp::Record record;
    record.command = code_byte;
    record.step = 12;
    const std::string struck =
        std::to_string(rcp::played_step(record, rcp::FileFormat::kRcp)) + ": 90 3C 64";
    const auto events = c.events(1);
    EXPECT_NE(std::find(events.begin(), events.end(), struck), events.end()) << what;
    EXPECT_EQ(c.warned(std::string("track 1: ") + what + " is not known; passed over"),
              !rcp::is_known_command(code_byte, rcp::FileFormat::kRcp))
        << what;
  }
}

// A command passed over takes no time in the measures the time signatures are rebuilt from
// either, so the bar lines fall where the notes are played.
TEST(RecordStep, AnUnknownCommandLastsNothingInTheRebuiltMeters) {
  SongPlan song;  // its header says 4/4
  TrackPlan t;
  t.events = {note(60, 96, 10, 100), command(0xC4, 48),      note(62, 48, 10, 100),
              measure_end(),         note(64, 192, 10, 100), measure_end()};
  song.tracks = {t};
  Converted c = convert(rcp_file(song));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(time_signatures(c), (std::vector<std::string>{"0: 3/4", "144: 4/4"}));
}

}  // namespace
}  // namespace rcp_testing
