/*
 * Checks convert_file on real files in a scratch directory, from two sides. One test compares its
 * output byte for byte with what the slgc program writes from the same input, in both directions.
 * The other drives it into failures at different stages and looks at the message and at what is
 * left in the directory.
 */
#include "file_conversion.h"

#include <gtest/gtest.h>

#include "random_smf.h"
#include "test_support.h"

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
    // A.SLG is next the input of both ways back, so it has to be right before the SMFs are
    // compared.
    EXPECT_EQ(read_file(dir.file("A.SLG")), read_file(dir.file("PROGRAM.SLG"))) << seed;

    ASSERT_EQ(slg_testing::run_slgc({"A.SLG", "-f", "-o", "PROGRAM.MID"}, dir).status, 0);
    ASSERT_TRUE(convert_file(dir.file("A.SLG"), dir.file("B.MID"), Direction::kToSmf, &report))
        << report.error;
    EXPECT_EQ(read_file(dir.file("B.MID")), read_file(dir.file("PROGRAM.MID"))) << seed;
  }
}

TEST(FileConversion, AFailureLeavesNoOutputAndAnOldOneAsItWas) {
  ScratchDirectory dir;
  const std::string smf = slg_testing::random_smf(7);
  write_file(dir.file("GOOD.MID"), smf);
  // The cut is at the end, so the file still begins as an SMF and passes the kind check; the
  // failure comes later, with the temporary already created.
  write_file(dir.file("CUT.MID"), smf.substr(0, smf.size() - 5));
  write_file(dir.file("TEXT.MID"), "%MIDIFILE\r\n");
  write_file(dir.file("OLD.SLG"), "old");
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
      {dir.file("NONE.MID"), dir.file("OLD.SLG"), Direction::kToText,
       dir.file("NONE.MID") + ": No such file or directory"},
      {dir.file("GOOD.MID"), dir.file("NO/NEW.SLG"), Direction::kToText,
       dir.file("NO/NEW.SLG") + ": No such file or directory"},
  };
  // The cases fail in the conversion, at the kind check in either direction, at opening the input,
  // and at creating the temporary, since the directory NO does not exist.
  for (const Case& c : cases) {
    Report report;
    EXPECT_FALSE(convert_file(c.input, c.output, c.direction, &report)) << c.input;
    // Only the beginning is compared, because for CUT.MID the rest is the converter's own message.
    EXPECT_EQ(report.error.substr(0, c.error_begins.size()), c.error_begins) << report.error;
    EXPECT_EQ(read_file(dir.file("OLD.SLG")), "old");
    // The whole listing is compared, so a leftover temporary such as OLD.SLG plus a random suffix
    // would fail the test.
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"CUT.MID", "GOOD.MID", "OLD.SLG", "TEXT.MID"}));
  }
}

}  // namespace
}  // namespace slg
