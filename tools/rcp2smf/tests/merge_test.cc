// A converted song merges like any SMF: quon-merge with the shipped quon.cfg converts the song
// with rcp2smf and puts an SMF after it, from the first bar line after the song's end. midicsv,
// which shares nothing with these programs, judges the bars.
#include <gtest/gtest.h>

#include "libs/converter/tests/converter_runs.h"
#include "libs/converter/tests/midicsv_records.h"
#include "libs/rcp/tests/song_builder.h"
#include "libs/slg/tests/test_support.h"

namespace rcp_testing {
namespace {

using Records = std::vector<std::string>;

TEST(Merge, ASongAfterAConvertedOneStartsOnItsNextBarLine) {
  slg_testing::ScratchDirectory dir;
  // Three measures of 3/4 at timebase 48, whose header says 4/4; the last note ends early in the
  // third, whose rest fills it.
  SongPlan song;
  TrackPlan t;
  t.channel = 0;
  t.events = {note(60, 144, 100, 100),
              measure_end(),
              note(62, 144, 100, 100),
              measure_end(),
              note(64, 48, 40, 100),
              note(0, 96, 0, 0),
              measure_end()};
  song.tracks = {t};
  slg_testing::write_file(dir.file("A.RCP"), rcp_file(song));
  slg_testing::write_file(dir.file("B.MID"), converter_testing::following_smf());
  std::string a_before = slg_testing::read_file(dir.file("A.RCP"));
  std::string b_before = slg_testing::read_file(dir.file("B.MID"));

  slg_testing::ProgramResult r =
      converter_testing::merge_into_merged_mid(RCP2SMF_BIN_DIR, {"A.RCP", "B.MID"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // A's three bars of 3/4 (432 ticks), then B in 4/4.
  EXPECT_EQ(
      converter_testing::midicsv_records(dir.file("merged.mid"), {"Time_signature", "Note_on_c"}),
      (Records{"0 Time_signature, 3, 2, 24, 8", "0 Note_on_c, 0, 60, 100",
               "144 Note_on_c, 0, 62, 100", "288 Note_on_c, 0, 64, 100",
               "432 Time_signature, 4, 2, 24, 8", "432 Note_on_c, 0, 72, 100",
               "480 Note_on_c, 0, 74, 100"}));
  EXPECT_EQ(slg_testing::read_file(dir.file("A.RCP")), a_before);
  EXPECT_EQ(slg_testing::read_file(dir.file("B.MID")), b_before);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.RCP", "B.MID", "merged.mid"}));
}

}  // namespace
}  // namespace rcp_testing
