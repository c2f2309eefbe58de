// Every song of the tests cut at every byte, and with bytes changed: each cut converts into an SMF
// that reads back, or is refused with a message; none crashes or hangs.
#include <gtest/gtest.h>

#include "libs/mm2/tests/conversion_check.h"
#include "libs/mm2/tests/demo_song.h"
#include "libs/mm2/tests/song_builders.h"

namespace mm2_testing {
namespace {

std::vector<std::pair<const char*, std::string>> songs() {
  MmcPlan mmc = demo_song();
  Mm2Plan mm2;
  // A note, a command and an end come to 8 + 4 + 4 = 16 bytes, one full unit of the section table,
  // so no padding hides a cut here.
  mm2.sections[0] = mm2_note(60, 48, 40, 100) + mm2_command(0xF0, 0, 32) + mm2_end();
  mm2.sections[16] = mm2_order(0) + mm2_end();
  mm2.sections[17] = mm2_pattern_start() + mm2_hit(36, 8) + mm2_end();
  EseqPlan eseq;
  eseq.stream = eseq_bar(4, 2) + eseq_message(0x90, 60, 64) + eseq_delay(384) +
                eseq_message(0x80, 60, 64) + std::string("\xF0\x43\x10\x4C\xF7", 5);
  // Without padding the file ends with its stream; otherwise most cuts and changes would fall in
  // the F6 filler up to 2048 bytes.
  eseq.pad_to = 0;
  return {{"MMC", mmc_file(mmc)}, {"MM2", mm2_file(mm2)}, {"ESEQ", eseq_file(eseq)}};
}

void expect_converted_or_refused(const std::string& bytes, const std::string& what) {
  Converted c = convert(bytes);
  if (c.ok) return;
  EXPECT_FALSE(c.error.empty()) << what;
  // A message alone is not enough: one that contains "does not read" counts as a failure of the
  // test, not as a refusal.
  EXPECT_EQ(c.error.find("does not read"), std::string::npos) << what << ": " << c.error;
}

TEST(CutSongs, EveryCutConvertsAsFarAsWholeOrIsRefused) {
  for (const auto& [format, whole] : songs()) {
    // The whole song has to convert first, or the refusals of its cuts would prove nothing.
    ASSERT_TRUE(convert(whole).ok) << format;
    // Starts with the empty file and stops one byte short of the whole.
    for (size_t n = 0; n < whole.size(); ++n) {
      expect_converted_or_refused(whole.substr(0, n),
                                  std::string(format) + " cut at " + std::to_string(n));
    }
  }
}

TEST(CutSongs, EveryByteChangedConvertsOrIsRefused) {
  for (const auto& [format, whole] : songs()) {
    for (size_t at = 0; at < whole.size(); ++at) {
      for (int value : {0x00, 0x7F, 0x80, 0xF0, 0xFE, 0xFF}) {
        std::string changed = whole;
        changed[at] = static_cast<char>(value);
        expect_converted_or_refused(changed, std::string(format) + " byte " + std::to_string(at) +
                                                 " = " + std::to_string(value));
      }
    }
  }
}

}  // namespace
}  // namespace mm2_testing
