/*
 * Checks that an output appears under its name only once it is whole. A path is first resolved to
 * a target, then written through a temporary file in the same directory, which commit() puts in
 * place; write_output does it all in one call. Each step returns its error as text, empty on
 * success.
 */
#include "output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/scratch_directory.h"

namespace tool_output {
namespace {

// Sorted because a directory is listed in no set order.
std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Resolving succeeds even when the directory does not exist; that error comes from open().
OutputTarget target_of(const std::string& path) {
  OutputTarget target;
  EXPECT_EQ(find_output_target("test", path, target), "");
  return target;
}

TEST(OutputFile, AppearsOnlyWhenCommitted) {
  quon::ScratchDirectory dir;
  {
    OutputFile out("test");
    ASSERT_EQ(out.open(target_of(dir / "a.txt")), "");
    // The inner scope ends without commit(), so the destructor has to remove the temporary file.
    fputs("half", out.file());
    EXPECT_EQ(names_in(dir.path()).size(), 1u);  // only the temporary file
    EXPECT_EQ(names_in(dir.path())[0].rfind(".test-", 0), 0u);
  }  // dropped without commit
  EXPECT_TRUE(names_in(dir.path()).empty());
  OutputFile out("test");
  ASSERT_EQ(out.open(target_of(dir / "a.txt")), "");
  fputs("whole", out.file());
  ASSERT_EQ(out.commit(), "");
  EXPECT_EQ(read_file(dir / "a.txt"), "whole");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.txt"});
}

TEST(OutputFile, WriteOutputReplacesAFileUnderAnotherLetterCase) {
  quon::ScratchDirectory dir;
  dir.file("SONG.MID", "old");
  // The target resolves to the existing SONG.MID, so that file gets the new bytes and no second
  // name appears.
  ASSERT_EQ(write_output("test", target_of(dir / "song.mid"), "new"), "");
  EXPECT_EQ(read_file(dir / "SONG.MID"), "new");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"SONG.MID"});
}

TEST(OutputFile, ADirectoryThatCannotBeWrittenIsReported) {
  OutputFile out("test");
  EXPECT_EQ(out.open(target_of("/nonexistent-dir/a.txt")),
            "cannot create a file in /nonexistent-dir/: No such file or directory");
}

}  // namespace
}  // namespace tool_output
