#include "host/run_texts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

TEST(RunTexts, OnlyTheTextsNotedAndNotSettledAreRemoved) {
  ScratchDirectory scratch;
  const std::string made = scratch.file("A.SLG", "made\r\n");
  const std::string other = scratch.file("B.SLG", "made too\r\n");
  const std::string users = scratch.file("C.SLG", "the user's\r\n");
  note_run_text(made);
  forget_run_texts();  // settled: it stays
  note_run_text(other);
  note_run_text(scratch / "gone.slg");  // no longer there: nothing happens for it
  remove_run_texts();
  EXPECT_TRUE(std::filesystem::exists(made));
  EXPECT_FALSE(std::filesystem::exists(other));
  EXPECT_TRUE(std::filesystem::exists(users));
  // Removed once: a file of that name made afterwards is not the run's.
  scratch.file("B.SLG", "new\r\n");
  remove_run_texts();
  EXPECT_TRUE(std::filesystem::exists(other));
}

TEST(RunTexts, ManyLongPathsAreAllKept) {
  ScratchDirectory scratch;
  const std::string directory = scratch.directory(std::string(200, 'd'));
  std::vector<std::string> paths;
  for (int i = 0; i < 300; ++i) {
    paths.push_back(scratch.file(std::string(200, 'd') + "/T" + std::to_string(i) + ".SLG", "x"));
    note_run_text(paths.back());
  }
  remove_run_texts();
  for (const std::string& path : paths) EXPECT_FALSE(std::filesystem::exists(path)) << path;
}

}  // namespace

}  // namespace quon
