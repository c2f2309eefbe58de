/*
 * Checks that a merge compiled while its text is still being written comes to the same result as a
 * conversion of the finished text. Each merge is started on an empty file, which is then filled in
 * blocks with a call to more_written() after each, and finish() is called only once all is
 * written. The SMF, error and warnings are then held against those of slg::convert_file. The other
 * tests cover a text that is renamed, one that is given up and one that does not exist.
 */
#include "following_merge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "libs/slg/file_conversion.h"
#include "tests/support/scratch_directory.h"

namespace quon {
namespace {

// An arrange form of `measures` measures of notes, its conductor given.
std::string arrange_form(const std::string& conductor, int measures) {
  // With 3000 measures this makes about 700 KB, some 170 of the blocks written below, so the merge
  // has much to read while the text still grows.
  std::string text = "%MIDIFILE ARRANGE FORM\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n";
  text += "@MTrk 1\r\n" + conductor + "@END\r\n\r\n@MTrk 2\r\n";
  for (int m = 1; m <= measures; ++m) {
    for (int beat = 1; beat <= 4; ++beat) {
      const std::string at = std::to_string(m) + "|" + std::to_string(beat) + "|";
      // The remainder keeps the controller value within MIDI's 0 to 127: measure 127 gives 127,
      // measure 128 gives 0.
      text += at + "000 01:NOTE C4   100   0|240\r\n" + at + "240 01:CC 7 " +
              std::to_string(m % 128) + "\r\n";
    }
  }
  return text + std::to_string(measures) + "|5|000 @EOT\r\n@END\r\n\r\n";
}

// Writes the text in blocks while the merge reads it, telling it after each, as linking does.
void write_while_merging(const std::string& path, const std::string& text, FollowingMerge* merge) {
  // Opening empties the file but does not replace it, so the descriptor that start() opened still
  // reads what is written here. The stream closes on return, before the caller's finish() declares
  // the text whole.
  std::ofstream out(path, std::ios::binary);
  for (size_t at = 0; at < text.size(); at += 4096) {
    out.write(text.data() + at,
              static_cast<std::streamsize>(std::min<size_t>(4096, text.size() - at)));
    // Flushed before the merge is told, since bytes still in the stream's buffer cannot be read
    // from the file and the merge would wake for nothing.
    out.flush();
    if (merge != nullptr) merge->more_written();
    // Every 64 blocks the writer offers its turn, which gives the merge a chance to catch up and
    // wait at the file's current end.
    if (at % (64 * 4096) == 0) std::this_thread::yield();
  }
}

TEST(FollowingMerge, GivesTheSmfOfTheWholeTextAsItWasWritten) {
  // In time order, and with a conductor out of time order, which is read again from its start.
  struct Case {
    // Named in the failure messages, as all cases run through the same checks.
    const char* what;
    std::string text;
    int threads;
  } cases[] = {
      {"in time order", arrange_form("1|1|000 @BEAT 3/4\r\n1|1|000 @TEMPO 100\r\n", 3000), 1},
      {"in time order, blocks side by side",
       arrange_form("1|1|000 @BEAT 3/4\r\n1|1|000 @TEMPO 100\r\n", 3000), 3},
      {"a conductor out of time order",
       arrange_form("1|1|000 @BEAT 3/4\r\n3|1|000 @BEAT 6/8\r\n2|2|000 @TEXT \"x\"\r\n", 3000), 1},
      {"a conductor out of time order, blocks side by side",
       arrange_form("1|1|000 @BEAT 3/4\r\n3|1|000 @BEAT 6/8\r\n2|2|000 @TEXT \"x\"\r\n", 3000), 3},
      {"a fault far into the text, blocks side by side",
       arrange_form("1|1|000 @BEAT 3/4\r\n", 3000) + "1|1|000 01:CC 1 2\r\n", 3},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    const std::string text = dir.path() + "/SMFMERGE.SLG";
    const std::string smf = dir.path() + "/SMFMERGE.MID";
    // The file must exist before start(), which opens it for reading and does not create it.
    std::ofstream(text, std::ios::binary).flush();
    FollowingMerge merge;
    ASSERT_TRUE(merge.start(text, smf, c.threads));
    write_while_merging(text, c.text, &merge);
    slg::Report report;
    const bool merged = merge.finish(&report);

    const std::string alone = dir.path() + "/ALONE.MID";
    slg::Report expected;
    // This conversion reads the finished text from its own file handle and gives the expected
    // result, for the faulty text too: there both must fail with the same error.
    const bool merged_alone = slg::convert_file(text, alone, slg::Direction::kToSmf, &expected);
    EXPECT_EQ(merged, merged_alone) << c.what;
    EXPECT_EQ(report.error, expected.error) << c.what;
    EXPECT_EQ(report.warnings, expected.warnings) << c.what;
    if (merged) {
      // Compared inside EXPECT_TRUE so that a difference does not print two binary files.
      EXPECT_TRUE(dir.contents("SMFMERGE.MID") == dir.contents("ALONE.MID")) << c.what;
      EXPECT_EQ(dir.names(),
                (std::vector<std::string>{"ALONE.MID", "SMFMERGE.MID", "SMFMERGE.SLG"}));
    } else {
      // After a failure neither an SMF nor a temporary file may remain, from the merge or from the
      // conversion alone.
      EXPECT_EQ(dir.names(), (std::vector<std::string>{"SMFMERGE.SLG"})) << c.what;
    }
  }
}

TEST(FollowingMerge, FollowsATextWrittenUnderATemporaryName) {
  // Linking writes the arrange form beside its place and renames it there once whole.
  ScratchDirectory dir;
  const std::string text = dir.path() + "/SMFMERGE.SLG";
  const std::string written = dir.path() + "/.SMFMERGE.SLG.part";
  const std::string smf = dir.path() + "/SMFMERGE.MID";
  std::ofstream(written, std::ios::binary).flush();
  FollowingMerge merge;
  ASSERT_TRUE(merge.start(text, smf, 3, written));
  write_while_merging(written, arrange_form("1|1|000 @BEAT 3/4\r\n", 3000), &merge);
  // The merge may still be reading here. Its descriptor stays with the file through the rename, so
  // it reads on without opening the new name.
  ASSERT_EQ(std::rename(written.c_str(), text.c_str()), 0);
  slg::Report report;
  ASSERT_TRUE(merge.finish(&report)) << report.error;

  slg::Report expected;
  ASSERT_TRUE(
      slg::convert_file(text, dir.path() + "/ALONE.MID", slg::Direction::kToSmf, &expected));
  EXPECT_EQ(report.warnings, expected.warnings);
  EXPECT_TRUE(dir.contents("SMFMERGE.MID") == dir.contents("ALONE.MID"));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"ALONE.MID", "SMFMERGE.MID", "SMFMERGE.SLG"}));
}

TEST(FollowingMerge, AMergeGivenUpLeavesNothing) {
  // Linking failed halfway, or the run ends without a merge: the text stops growing.
  ScratchDirectory dir;
  const std::string text = dir.path() + "/SMFMERGE.SLG";
  std::ofstream(text, std::ios::binary).flush();
  {
    // The scope ends without finish(), so the destructor has to wake a reader waiting for more
    // text, wait for the merge to end and remove what it wrote. The names are looked at only after
    // that.
    FollowingMerge merge;
    ASSERT_TRUE(merge.start(text, dir.path() + "/SMFMERGE.MID", 3));
    const std::string whole = arrange_form("1|1|000 @BEAT 3/4\r\n", 3000);
    write_while_merging(text, whole.substr(0, whole.size() / 2), &merge);
  }
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"SMFMERGE.SLG"}));
}

TEST(FollowingMerge, ATextThatCannotBeReadIsNotStarted) {
  ScratchDirectory dir;
  FollowingMerge merge;
  // Nothing was started, so the destructor returns at once with no merge to wait for.
  EXPECT_FALSE(merge.start(dir.path() + "/NONE.SLG", dir.path() + "/NONE.MID", 1));
}

}  // namespace
}  // namespace quon
