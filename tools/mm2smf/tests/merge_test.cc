// A song of the MM2 group merges like an RCP song: quon-merge with the shipped quon.cfg converts
// it with mm2smf and puts an SMF after it, from the bar line after the song's end. midicsv, which
// shares nothing with these programs, judges the result.
#include <gtest/gtest.h>

#include "libs/converter/tests/converter_runs.h"
#include "libs/converter/tests/midicsv_records.h"
#include "libs/mm2/tests/song_builders.h"
#include "libs/slg/tests/test_support.h"

namespace mm2_testing {
namespace {

using Records = std::vector<std::string>;

TEST(Merge, AMarkedMmcSongIsConvertedAndMergedWithItsRepeatPlayed) {
  slg_testing::ScratchDirectory dir;
  // Two bars of 2/4 in a repeat, then a bar: three bars played, 288 ticks at timebase 48.
  MmcPlan song;
  song.numerator = 2;
  song.tracks[0] = {
      mmc_repeat_start(), mmc_note(60, 48, 40, 100), mmc_note(62, 48, 40, 100), mmc_repeat_end(2),
      mmc_bar(),          mmc_note(64, 96, 90, 100)};
  slg_testing::write_file(dir.file("A.MMC"), mmc_file(song));
  slg_testing::write_file(dir.file("B.MID"), converter_testing::following_smf());
  const std::string a_before = slg_testing::read_file(dir.file("A.MMC"));

  slg_testing::ProgramResult r =
      converter_testing::merge_into_merged_mid(MM2SMF_BIN_DIR, {"A.MMC", "B.MID"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      converter_testing::midicsv_records(dir.file("merged.mid"), {"Time_signature", "Note_on_c"}),
      (Records{"0 Time_signature, 2, 2, 24, 8", "0 Note_on_c, 0, 60, 100",
               "48 Note_on_c, 0, 62, 100", "96 Note_on_c, 0, 60, 100", "144 Note_on_c, 0, 62, 100",
               "192 Note_on_c, 0, 64, 100", "288 Time_signature, 4, 2, 24, 8",
               "288 Note_on_c, 0, 72, 100", "336 Note_on_c, 0, 74, 100"}));
  EXPECT_EQ(slg_testing::read_file(dir.file("A.MMC")), a_before);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.MMC", "B.MID", "merged.mid"}));
}

}  // namespace
}  // namespace mm2_testing
