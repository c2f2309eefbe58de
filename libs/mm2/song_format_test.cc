/*
 * Checks identify_format on built songs of each format, on unusual or cut variants and on foreign
 * files. One loop runs the cases, comparing the result first, then the format on success or a part
 * of the message on refusal. MMC has the most variants, since either its header or its track
 * layout can tell it.
 */
#include "libs/mm2/song_format.h"

#include <gtest/gtest.h>

#include "libs/mm2/tests/song_builders.h"

namespace mm2 {
namespace {

TEST(SongFormat, TheSignatureTellsTheFormatWhateverTheName) {
  mm2_testing::MmcPlan mmc;
  mmc.tracks[0] = {mm2_testing::mmc_note(60, 48, 48, 100)};
  mm2_testing::MmcPlan zero_magic = mmc;
  // The count makes two real zero bytes; a plain literal of them would convert to an empty string.
  zero_magic.magic = std::string(2, '\0');
  zero_magic.timebase = 96;  // a header Micro Musician would not write: the layout tells
  mm2_testing::MmcPlan odd_header = mmc;
  // MC stays, but a time base other than 48 fails the header check, so the mark after the eighth
  // track decides.
  odd_header.timebase = 96;
  mm2_testing::EseqPlan second;
  second.second_variant = true;
  std::string mm2_no_song = mm2_testing::mm2_file({});
  mm2_no_song.replace(0x14, 3, "RHY");
  // The cut MMC keeps 48 bytes, enough for the header check but short of the records at 0x200, so
  // its header alone decides.
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    SongFormat format;
    const char* refusal;  // a part of it
  } cases[] = {
      {"MMC", mm2_testing::mmc_file(mmc), true, SongFormat::kMmc, ""},
      {"MMC of magic 00 00", mm2_testing::mmc_file(zero_magic), true, SongFormat::kMmc, ""},
      {"MMC of an odd header", mm2_testing::mmc_file(odd_header), true, SongFormat::kMmc, ""},
      {"MMC's header cut", mm2_testing::mmc_file(mmc).substr(0, 0x30), true, SongFormat::kMmc, ""},
      {"MM2", mm2_testing::mm2_file({}), true, SongFormat::kMm2, ""},
      {"ESEQ", mm2_testing::eseq_file({}), true, SongFormat::kEseq, ""},
      {"ESEQ, second variant", mm2_testing::eseq_file(second), true, SongFormat::kEseq, ""},
      {"MM2 file of no song", mm2_no_song, false, SongFormat::kMmc, "but no song"},
      {"empty", "", false, SongFormat::kMmc, "mm2smf reads Micro Musician (MMC)"},
      {"MC and nothing", std::string("MC") + std::string(600, 'x'), false, SongFormat::kMmc,
       "and Yamaha ESEQ songs"},
      {"SMF", std::string("MThd\0\0\0\6\0\1\0\1\0\x30", 14), false, SongFormat::kMmc,
       "it is a Standard MIDI File already"},
      {"PlayStation SEQ", std::string("pQES\0\0\0\1", 8), false, SongFormat::kMmc,
       "it is a PlayStation sequence"},
      {"Recomposer", "RCM-PC98V2.0(C)COME ON MUSIC", false, SongFormat::kMmc,
       "which rcp2smf converts"},
  };
  for (const Case& c : cases) {
    SongFormat format = SongFormat::kMmc;
    std::string refusal;
    EXPECT_EQ(identify_format(c.bytes, format, refusal), c.ok) << c.what;
    // A refusal leaves format as it was, so it is compared only on success.
    if (c.ok) {
      EXPECT_EQ(format, c.format) << c.what;
    } else {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.what << ": " << refusal;
    }
  }
}

}  // namespace
}  // namespace mm2
