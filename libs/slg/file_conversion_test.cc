/*
 * Runs whole conversions in a scratch directory and compares the files they leave. The good cases
 * check convert_file against slgc itself, and check that text with lines out of time order gives
 * the same SMF as the ordered text. The failing cases check the start of the message, the old
 * output and the directory listing, so a forgotten temporary file would show.
 */
#include "libs/slg/file_conversion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "libs/slg/tests/random_smf.h"
#include "libs/slg/tests/test_support.h"

namespace slg {
namespace {

using slg_testing::read_file;
using slg_testing::ScratchDirectory;
using slg_testing::write_file;

TEST(FileConversion, BothWaysGiveTheBytesOfTheProgram) {
  ScratchDirectory dir;
  for (uint64_t seed : {1, 2, 3, 40, 41}) {
    write_file(dir.file("A.MID"), slg_testing::random_smf(seed));
    ASSERT_EQ(slg_testing::run_slgc({"A.MID", "-o", "PROGRAM.SLG"}, dir).status, 0);
    Report report;
    ASSERT_TRUE(convert_file(dir.file("A.MID"), dir.file("A.SLG"), Direction::kToText, &report))
        << report.error;
    EXPECT_EQ(read_file(dir.file("A.SLG")), read_file(dir.file("PROGRAM.SLG"))) << seed;

    ASSERT_EQ(slg_testing::run_slgc({"A.SLG", "-f", "-o", "PROGRAM.MID"}, dir).status, 0);
    // The way back starts from the text that convert_file has just made, already compared with the
    // program's, so both make their SMF from the same input.
    ASSERT_TRUE(convert_file(dir.file("A.SLG"), dir.file("B.MID"), Direction::kToSmf, &report))
        << report.error;
    EXPECT_EQ(read_file(dir.file("B.MID")), read_file(dir.file("PROGRAM.MID"))) << seed;
  }
}

TEST(FileConversion, ALargeTrackOutOfTimeOrderIsPutInOrderInTheFile) {
  // Most of the track has gone into the file when the line out of order comes: it is read back
  // from there and written again.
  ScratchDirectory dir;
  Report report;
  write_file(dir.file("A.MID"), slg_testing::large_smf(1, 400000, 5));
  ASSERT_TRUE(convert_file(dir.file("A.MID"), dir.file("A.SLG"), Direction::kToText, &report));
  const std::string text = read_file(dir.file("A.SLG"));
  write_file(dir.file("B.SLG"), slg_testing::with_lines_out_of_order(text, true));
  // Guards the test itself: if the helper had moved nothing, equal SMFs below would prove nothing.
  ASSERT_NE(read_file(dir.file("B.SLG")), text);
  ASSERT_TRUE(convert_file(dir.file("A.SLG"), dir.file("A2.MID"), Direction::kToSmf, &report));
  ASSERT_TRUE(convert_file(dir.file("B.SLG"), dir.file("B.MID"), Direction::kToSmf, &report))
      << report.error;
  // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both large binary files on a
  // mismatch.
  EXPECT_TRUE(read_file(dir.file("B.MID")) == read_file(dir.file("A2.MID")));
}

TEST(FileConversion, AConductorOutOfTimeOrderIsReadAgainFromTheFile) {
  // Its lines went out as they came until the one before a meter above it: the conductor is
  // read again from its start in the file and held.
  ScratchDirectory dir;
  const std::string head =
      "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n@MTrk 1\r\n";
  const std::string tail = "@END\r\n@MTrk 2\r\n3|2|000 01:CC 1 2\r\n4|1|000 01:CC 1 3\r\n@END\r\n";
  write_file(dir.file("IN.SLG"),
             head + "1|1|000 @BEAT 3/4\r\n2|2|000 @TEXT \"x\"\r\n3|1|000 @BEAT 6/8\r\n" + tail);
  // The same lines with the last two of the conductor swapped. At 480 ticks a quarter a 3/4
  // measure has 1440, so 3|1 is tick 2880 and 2|2 is tick 1920: the text event comes after a meter
  // that lies later in time. Track 2 begins in measure 3, so its events are placed under the
  // second meter.
  write_file(dir.file("OUT.SLG"),
             head + "1|1|000 @BEAT 3/4\r\n3|1|000 @BEAT 6/8\r\n2|2|000 @TEXT \"x\"\r\n" + tail);
  Report report;
  ASSERT_TRUE(convert_file(dir.file("IN.SLG"), dir.file("IN.MID"), Direction::kToSmf, &report));
  ASSERT_TRUE(convert_file(dir.file("OUT.SLG"), dir.file("OUT.MID"), Direction::kToSmf, &report))
      << report.error;
  EXPECT_EQ(read_file(dir.file("OUT.MID")), read_file(dir.file("IN.MID")));
}

TEST(FileConversion, AFailureLeavesNoOutputAndAnOldOneAsItWas) {
  ScratchDirectory dir;
  const std::string smf = slg_testing::random_smf(7);
  write_file(dir.file("GOOD.MID"), smf);
  // Only the end is cut off. The first four bytes still pass as an SMF, so the failure comes from
  // the conversion and not from the check of the direction.
  write_file(dir.file("CUT.MID"), smf.substr(0, smf.size() - 5));
  write_file(dir.file("TEXT.MID"), "%MIDIFILE\r\n");
  {
    // A fault near the end of a large block, after megabytes of its track were written.
    Report report;
    write_file(dir.file("LARGE.MID"), slg_testing::large_smf(1, 400000, 9));
    ASSERT_TRUE(
        convert_file(dir.file("LARGE.MID"), dir.file("LATE.SLG"), Direction::kToText, &report));
    std::string text = read_file(dir.file("LATE.SLG"));
    // This CC has one number where the valid lines in these tests have two, and it goes in before
    // the last @END, behind all the other events.
    text.insert(text.rfind("@END"), "1|1|000 01:CC 1\r\n");
    write_file(dir.file("LATE.SLG"), text);
    // Removed because the listing checked after each case must hold exactly five names.
    unlink(dir.file("LARGE.MID").c_str());
  }
  write_file(dir.file("OLD.SLG"), "old");
  // The cases stop at different steps: NONE.MID at opening the input, NO/NEW.SLG at creating the
  // temporary file, TEXT.MID and GOOD.MID at the check of the direction, CUT.MID and LATE.SLG
  // inside the conversion.
  struct Case {
    std::string input;
    std::string output;
    Direction direction;
    std::string error_begins;
  } cases[] = {
      {dir.file("CUT.MID"), dir.file("OLD.SLG"), Direction::kToText, dir.file("CUT.MID") + ": "},
      {dir.file("TEXT.MID"), dir.file("OLD.SLG"), Direction::kToText,
       dir.file("TEXT.MID") + ": is not an SMF"},
      {dir.file("GOOD.MID"), dir.file("OLD.SLG"), Direction::kToSmf,
       dir.file("GOOD.MID") + ": is an SMF, not SLG text"},
      {dir.file("LATE.SLG"), dir.file("OLD.SLG"), Direction::kToSmf,
       dir.file("LATE.SLG") + ": line "},
      {dir.file("NONE.MID"), dir.file("OLD.SLG"), Direction::kToText,
       dir.file("NONE.MID") + ": No such file or directory"},
      {dir.file("GOOD.MID"), dir.file("NO/NEW.SLG"), Direction::kToText,
       dir.file("NO/NEW.SLG") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    // A new report for each case, so that a message left by the one before cannot satisfy the
    // check.
    Report report;
    EXPECT_FALSE(convert_file(c.input, c.output, c.direction, &report)) << c.input;
    EXPECT_EQ(report.error.substr(0, c.error_begins.size()), c.error_begins) << report.error;
    EXPECT_EQ(read_file(dir.file("OLD.SLG")), "old");
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"CUT.MID", "GOOD.MID", "LATE.SLG", "OLD.SLG", "TEXT.MID"}));
  }
}

}  // namespace
}  // namespace slg
