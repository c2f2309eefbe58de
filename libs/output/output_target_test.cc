/*
 * Fills a scratch directory with a file, a subdirectory, links and a fifo, then checks the kind,
 * name and path that find_output_target reports for each, and the error text for paths that cannot
 * be written.
 */
#include "libs/output/output_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/scratch_directory.h"

namespace tool_output {
namespace {

TEST(OutputTarget, FindsWhatAPathNamesThroughItsLinks) {
  quon::ScratchDirectory dir;
  dir.file("file", "x");
  dir.directory("sub");
  // A relative target is resolved from the link's own directory, so this one leads from sub back
  // to file.
  ASSERT_EQ(symlink("../file", (dir / "sub/up").c_str()), 0);
  ASSERT_EQ(symlink("sub/up", (dir / "two-links").c_str()), 0);
  ASSERT_EQ(symlink("sub/none", (dir / "dangling").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The scratch directory's own path may pass through a link, so the expected end of two-links is
  // resolved too; realpath allocates the result, hence the free.
  char* real = realpath((dir / "file").c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  std::string real_file = real;
  free(real);
  // `name` keeps the link's path while `found` is where it leads: dangling gives sub/none, still
  // to be created.
  struct Case {
    std::string path;
    OutputTarget::Kind kind;
    std::string name;
    std::string found;
  } cases[] = {
      {dir / "new", OutputTarget::kNewFile, dir / "new", dir / "new"},
      {dir / "file", OutputTarget::kFile, dir / "file", dir / "file"},
      {dir / "FILE", OutputTarget::kFile, dir / "file", dir / "file"},
      {dir / "two-links", OutputTarget::kFile, dir / "two-links", real_file},
      {dir / "dangling", OutputTarget::kNewFile, dir / "dangling", dir / "sub/none"},
      {dir / "fifo", OutputTarget::kStream, dir / "fifo", dir / "fifo"},
      {"-", OutputTarget::kStandardOutput, "standard output", ""},
  };
  for (const Case& c : cases) {
    OutputTarget target;
    ASSERT_EQ(find_output_target("test", c.path, target), "") << c.path;
    EXPECT_EQ(target.kind, c.kind) << c.path;
    EXPECT_EQ(target.name, c.name) << c.path;
    EXPECT_EQ(target.path, c.found) << c.path;
  }
  OutputTarget target;
  EXPECT_EQ(find_output_target("test", dir / "sub", target), "is a directory");
  // The name is set even when an error is returned.
  EXPECT_EQ(target.name, dir / "sub");
  EXPECT_EQ(find_output_target("test", dir / "file/below", target), "Not a directory");
}

}  // namespace
}  // namespace tool_output
