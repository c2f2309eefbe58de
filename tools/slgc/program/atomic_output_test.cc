/*
 * Checks in a scratch directory that the target name shows up only after a commit and that no
 * temporary file stays behind, then that a failed open gives a useful message.
 */
#include "atomic_output.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace slg {
namespace {

TEST(AtomicOutput, AppearsOnlyWhenCommitted) {
  slg_testing::ScratchDirectory dir;
  std::string error;
  {
    AtomicOutput out;
    ASSERT_TRUE(out.open(dir.file("a.txt"), "a.txt", &error)) << error;
    fputs("half", out.file());
    EXPECT_EQ(dir.names().size(), 1u);  // only the temporary file
    EXPECT_FALSE(slg_testing::file_exists(dir.file("a.txt")));
  }  // dropped without commit
  EXPECT_TRUE(dir.names().empty());
  AtomicOutput out;
  ASSERT_TRUE(out.open(dir.file("a.txt"), "a.txt", &error));
  fputs("whole", out.file());
  ASSERT_TRUE(out.commit(nullptr, &error)) << error;
  EXPECT_EQ(slg_testing::read_file(dir.file("a.txt")), "whole");
  // The exact listing also shows that the temporary name is gone, having become the target.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.txt"});
}

// The temporary file is created beside the target, so a missing directory already fails in open,
// before anything is written. The message names that directory with its closing slash.
TEST(AtomicOutput, ADirectoryThatCannotBeWrittenIsReported) {
  AtomicOutput out;
  std::string error;
  EXPECT_FALSE(out.open("/nonexistent-dir/a.txt", "a.txt", &error));
  EXPECT_NE(error.find("cannot create a file in /nonexistent-dir/"), std::string::npos) << error;
}

}  // namespace
}  // namespace slg
