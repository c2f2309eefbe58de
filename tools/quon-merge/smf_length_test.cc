/*
 * Checks the bar count of smf_bars() against the text that slgc's own conversion writes of the
 * same SMF. Hand-made files with known lengths come first, then files drawn from seeds 1 to 300.
 * Both go through a scratch file, while the text is made in memory.
 */
#include "smf_length.h"

#include <gtest/gtest.h>

#include <string>

#include "libs/slg/byte_stream.h"
#include "libs/slg/convert.h"
#include "libs/slg/tests/random_smf.h"
#include "tests/quon_merge_test_support.h"
#include "tests/support/scratch_directory.h"

namespace quon {
namespace {

using namespace merge_test;

// The measure of the last end of track in the text slgc writes of an SMF.
int64_t measure_of_last_end(const std::string& smf) {
  slg::MemorySource source(smf);
  slg::StringSink sink;
  slg::Report report;
  // The -1 marks a file slgc refuses; real measures leave the maximum at 0 or more.
  if (!slg::smf_to_slg(source, sink, &report)) return -1;
  int64_t measure = 0;
  const std::string& text = sink.data();
  for (size_t at = text.find("@EOT"); at != std::string::npos; at = text.find("@EOT", at + 1)) {
    // With no line break before it, rfind() gives npos, and adding 1 wraps to 0, the start of the
    // text.
    const size_t line = text.rfind('\n', at) + 1;
    // Tracks can end in different measures, so the largest is kept; stoll() stops at the first
    // character after the number.
    measure = std::max<int64_t>(measure, std::stoll(text.substr(line, at - line)));
  }
  return measure;
}

TEST(SmfLength, TheBarsAreThoseOfTheLastEndInTheMetersOfTheFirstTrack) {
  const Track notes = {note_on(0, 1, 60), note_off(100, 1, 60), {150, {62, 64}}};  // running status
  // At timebase 480 a 4/4 bar has 1920 ticks, so 1921 falls in bar 2. With 3/4 from tick 1920, bar
  // 2 closes at 3360 and 3361 falls in bar 3. At timebase 60 a beat of 3/32 would be 7.5 ticks;
  // the bars stay 240 ticks long, and 720 closes bar 3.
  struct Case {
    const char* what;
    std::string smf;
    int64_t bars;
  } cases[] = {
      {"an end on a bar line closes the bar before", smf(1, 480, {{}, notes}, 1920), 1},
      {"an end past it opens the next", smf(1, 480, {{}, notes}, 1921), 2},
      {"nothing but its end", smf(1, 480, {{}}, 0), 1},
      {"in 3/4", smf(1, 480, {{meter(0, 3, 2)}, notes}, 1440 * 3), 3},
      {"a meter that changes", smf(1, 480, {{meter(1920, 3, 2)}, notes}, 1920 + 1440 + 1), 3},
      {"the end of a later track", smf(1, 480, {{meter(0, 2, 2)}, notes}, 960 * 4), 4},
      {"meters of another track make no bars", smf(1, 480, {{}, {meter(0, 3, 2)}}, 1920 * 2), 2},
      {"format 0", smf(0, 96, {{meter(0, 6, 3), note_on(0, 1, 60)}}, 288 * 5), 5},
      {"a meter whose beat is no whole tick", smf(1, 60, {{meter(0, 3, 5)}}, 240 * 3), 3},
  };
  quon::ScratchDirectory scratch;
  for (const Case& c : cases) {
    scratch.file("song.mid", c.smf);
    int64_t bars = 0;
    ASSERT_TRUE(smf_bars(scratch / "song.mid", bars)) << c.what;
    EXPECT_EQ(bars, c.bars) << c.what;
    EXPECT_EQ(bars, measure_of_last_end(c.smf)) << c.what;
  }
  // The first four bytes are not the SMF header's, and none.mid is never created, so one fails in
  // parsing and the other in opening.
  scratch.file("text.mid", "%MIDIFILE\r\n");
  int64_t bars = 0;
  EXPECT_FALSE(smf_bars(scratch / "text.mid", bars));
  EXPECT_FALSE(smf_bars(scratch / "none.mid", bars));
}

TEST(SmfLength, RandomFilesTakeTheBarsOfTheTextSlgcWritesOfThem) {
  quon::ScratchDirectory scratch;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    const std::string smf = slg_testing::random_smf(seed);
    const int64_t expected = measure_of_last_end(smf);
    if (expected < 0) continue;  // a file slgc refuses
    scratch.file("song.mid", smf);
    int64_t bars = 0;
    ASSERT_TRUE(smf_bars(scratch / "song.mid", bars)) << seed;
    EXPECT_EQ(bars, expected) << seed;
  }
}

}  // namespace
}  // namespace quon
