/*
 * The steps of a replacement (create, write, then commit, discard or an ending) are run on real
 * files, and the directory is listed between and after them. The listings show a leftover
 * temporary as an extra name, and the contents show which text stands under the target's name.
 */
#include "host/dos_replacing_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace quon {
namespace {

namespace fs = std::filesystem;

// Drive C is the scratch directory itself, so a bare name such as NEW.SLG and a full path such as
// C:\SMFMERGE.SLG both lead into the directory that names() lists.
class DosReplacingTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string setting = "C=" + t.path();
    std::string error;
    ASSERT_EQ(start_dos_machine(machine, setting.c_str(), t.path(), error), 0) << error;
  }
  // The names in the directory, sorted.
  std::vector<std::string> names(const std::string& relative = "") const {
    std::vector<std::string> found;
    // The iterator passes over only "." and "..", so hidden temporaries are listed too; its order
    // is unspecified, hence the sort.
    for (const auto& entry : fs::directory_iterator(t / relative)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }
  ScratchDirectory t;
  DosMachine machine;
};

TEST_F(DosReplacingTexts, TheTextTakesItsPlaceOnlyWhenCommitted) {
  t.file("SMFmerge.SLG", "the text from before\r\n");
  // Unlike the 0600 that mkostemp gives a temporary, so the check at the end shows that the commit
  // set the mode.
  chmod((t / "SMFmerge.SLG").c_str(), 0640);
  DosReplacingText text;
  ASSERT_EQ(dos_create_replacing_text(machine, "C:\\SMFMERGE.SLG", text), kDosOk);
  dos_write_line(text.text, "%MIDIFILE ARRANGE FORM");
  // Sends the line out of the stream's buffer, so that the old text is compared while the new
  // bytes are really on disk.
  std::fflush(text.text.file);
  // Meanwhile the old text is whole, and the new one lies hidden beside it.
  EXPECT_EQ(t.contents("SMFmerge.SLG"), "the text from before\r\n");
  std::vector<std::string> meanwhile = names();
  ASSERT_EQ(meanwhile.size(), 2u);
  // "." sorts before "S", which puts the temporary first. Its name is built from the name on disk,
  // not from the capitals of the DOS path.
  EXPECT_EQ(meanwhile[0].rfind(".SMFmerge.SLG.", 0), 0u) << meanwhile[0];

  EXPECT_EQ(dos_commit_text(text), kDosOk);
  EXPECT_EQ(t.contents("SMFmerge.SLG"), "%MIDIFILE ARRANGE FORM\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"SMFmerge.SLG"});
  struct stat st;
  ASSERT_EQ(stat((t / "SMFmerge.SLG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the permissions it had
}

TEST_F(DosReplacingTexts, ADiscardedOrAbandonedTextLeavesNothing) {
  t.file("SMFmerge.SLG", "kept\r\n");
  {
    DosReplacingText discarded;
    ASSERT_EQ(dos_create_replacing_text(machine, "SMFmerge.SLG", discarded), kDosOk);
    dos_write_line(discarded.text, "half");
    // The discard clears the noted path, so the destructor, which discards again at the end of the
    // block, finds nothing to do.
    dos_discard_text(discarded);
    EXPECT_EQ(names(), std::vector<std::string>{"SMFmerge.SLG"});

    DosReplacingText abandoned;  // left by an error in the middle: its end removes it
    ASSERT_EQ(dos_create_replacing_text(machine, "SMFmerge.SLG", abandoned), kDosOk);
    dos_write_line(abandoned.text, "half");
  }
  EXPECT_EQ(names(), std::vector<std::string>{"SMFmerge.SLG"});
  EXPECT_EQ(t.contents("SMFmerge.SLG"), "kept\r\n");
}

TEST_F(DosReplacingTexts, AnEndingRemovesTheTemporaryBeingWrittenAndNothingElse) {
  DosReplacingText text;
  ASSERT_EQ(dos_create_replacing_text(machine, "NEW.SLG", text), kDosOk);
  dos_write_line(text.text, "half");
  std::fflush(text.text.file);
  // NEW.SLG did not exist before, so the one name here is the temporary's.
  ASSERT_EQ(names().size(), 1u);
  remove_unfinished_text();  // what a signal's handler does
  // The name is gone although the stream is still open; the destructor closes it later, and its
  // own unlink then finds no file.
  EXPECT_TRUE(names().empty());

  DosReplacingText whole;
  ASSERT_EQ(dos_create_replacing_text(machine, "WHOLE.SLG", whole), kDosOk);
  dos_write_line(whole.text, "whole");
  ASSERT_EQ(dos_commit_text(whole), kDosOk);
  remove_unfinished_text();  // an ending after the commit
  EXPECT_EQ(names(), std::vector<std::string>{"WHOLE.SLG"});
}

// The link is resolved before the temporary is made, so the temporary lies in texts/ and the
// rename lands on REAL.SLG. A rename onto LINK.SLG would have replaced the link itself.
TEST_F(DosReplacingTexts, ThroughALinkTheFileItNamesIsReplaced) {
  t.file("texts/REAL.SLG", "old\r\n");
  fs::create_symlink(t / "texts/REAL.SLG", t / "LINK.SLG");
  DosReplacingText text;
  ASSERT_EQ(dos_create_replacing_text(machine, "LINK.SLG", text), kDosOk);
  dos_write_line(text.text, "new");
  ASSERT_EQ(dos_commit_text(text), kDosOk);
  EXPECT_TRUE(fs::is_symlink(t / "LINK.SLG"));
  EXPECT_EQ(t.contents("texts/REAL.SLG"), "new\r\n");
  EXPECT_EQ(names("texts"), std::vector<std::string>{"REAL.SLG"});
}

// Each refusal comes before a temporary is made, so the directory named SMFMERGE.SLG stays the
// only entry.
TEST_F(DosReplacingTexts, WhatCannotBeCreatedIsRefusedAsACreationIs) {
  t.directory("SMFMERGE.SLG");
  struct Case {
    const char* path;
    DosError status;
  } cases[] = {
      {"SMFMERGE.SLG", kDosAccessDenied},  // a directory
      {"NOWHERE\\A.SLG", kDosPathNotFound},
      {"A*.SLG", kDosPathNotFound},
      {"...", kDosPathNotFound},
  };
  for (const Case& c : cases) {
    DosReplacingText text;
    EXPECT_EQ(dos_create_replacing_text(machine, c.path, text), c.status) << c.path;
    EXPECT_EQ(names(), std::vector<std::string>{"SMFMERGE.SLG"}) << c.path;
  }
}

}  // namespace
}  // namespace quon
