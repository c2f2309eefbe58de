// A Ballade song merges like any SMF: quon-merge with the shipped quon.cfg converts it with
// sng2smf and puts an SMF after it, from the bar line after the song's end. midicsv, which shares
// nothing with these programs, judges the bars.
#include <gtest/gtest.h>

#include "libs/converter/tests/converter_runs.h"
#include "libs/converter/tests/midicsv_records.h"
#include "libs/slg/tests/test_support.h"
#include "libs/sng/tests/song_builder.h"

namespace sng_testing {
namespace {

using Records = std::vector<std::string>;

TEST(Merge, ASongAfterAConvertedBalladeSongStartsOnItsNextBarLine) {
  slg_testing::ScratchDirectory dir;
  // The count-in bar and two bars of 3/4; the last note ends early in the second.
  SongPlan song;
  song.version = 3;
  song.bars = {{144, 3, 4}, {144, 3, 4}};
  song.parts = {PartPlan{"", 4, {note(60, 140, 144), note(62, 40, 48)}, {}}};
  slg_testing::write_file(dir.file("A.SNG"), sng_file(song));
  slg_testing::write_file(dir.file("B.MID"), converter_testing::following_smf());
  const std::string a_before = slg_testing::read_file(dir.file("A.SNG"));

  slg_testing::ProgramResult r =
      converter_testing::merge_into_merged_mid(SNG2SMF_BIN_DIR, {"A.SNG", "B.MID"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      converter_testing::midicsv_records(dir.file("merged.mid"), {"Time_signature", "Note_on_c"}),
      (Records{"0 Time_signature, 3, 2, 24, 8", "144 Note_on_c, 0, 60, 100",
               "288 Note_on_c, 0, 62, 100", "432 Time_signature, 4, 2, 24, 8",
               "432 Note_on_c, 0, 72, 100", "480 Note_on_c, 0, 74, 100"}));
  EXPECT_EQ(slg_testing::read_file(dir.file("A.SNG")), a_before);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.SNG", "B.MID", "merged.mid"}));
}

}  // namespace
}  // namespace sng_testing
