/*
 * Builds a directory of files, links and a FIFO, then checks what kind of target each path is
 * found to be and which path comes back. Paths that cannot be written must fail with a message
 * that leaves out the path.
 */
#include "output_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "test_support.h"

namespace slg {
namespace {

TEST(OutputTarget, FindsWhatAPathNamesThroughItsLinks) {
  slg_testing::ScratchDirectory dir;
  slg_testing::write_file(dir.file("file"), "x");
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  // Link targets are relative to the link's own directory, so this one leads out of "sub" again.
  // "two-links" goes through it, which makes a resolver that starts from the wrong directory fail.
  ASSERT_EQ(symlink("../file", dir.file("sub/up").c_str()), 0);
  ASSERT_EQ(symlink("sub/up", dir.file("two-links").c_str()), 0);
  // A link to nothing counts as a new file at the place it points to, "sub/none", and not at the
  // link's own name.
  ASSERT_EQ(symlink("sub/none", dir.file("dangling").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  // The result for "two-links" is compared with the canonical path, the others with the path as
  // spelt here. realpath allocates the string, so it is freed after copying.
  char* real = realpath(dir.file("file").c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  std::string real_file = real;
  free(real);
  struct Case {
    std::string path;
    OutputTarget::Kind kind;
    std::string found;
  } cases[] = {
      {dir.file("new"), OutputTarget::kNewFile, dir.file("new")},
      {dir.file("file"), OutputTarget::kFile, dir.file("file")},
      {dir.file("two-links"), OutputTarget::kFile, real_file},
      {dir.file("dangling"), OutputTarget::kNewFile, dir.file("sub/none")},
      {dir.file("fifo"), OutputTarget::kStream, dir.file("fifo")},
  };
  for (const Case& c : cases) {
    OutputTarget target;
    std::string error;
    ASSERT_TRUE(find_output_target(c.path, &target, &error)) << c.path << ": " << error;
    EXPECT_EQ(target.kind, c.kind) << c.path;
    EXPECT_EQ(target.path, c.found) << c.path;
  }
  OutputTarget target;
  std::string error;
  EXPECT_FALSE(find_output_target(dir.file("sub"), &target, &error));
  EXPECT_EQ(error, "is a directory");
  // A regular file stands where a directory is needed. Unlike a name that merely does not exist,
  // this is an error.
  EXPECT_FALSE(find_output_target(dir.file("file/below"), &target, &error));
  EXPECT_EQ(error, "Not a directory");
}

}  // namespace
}  // namespace slg
