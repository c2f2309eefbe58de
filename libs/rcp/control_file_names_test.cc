/*
 * Checks the candidate paths against a real symbolic link in a scratch directory: their order, and
 * that a path in the name is cut to its last part.
 */
#include "libs/rcp/control_file_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "libs/slg/tests/test_support.h"

namespace rcp {
namespace {

TEST(ControlFileNames, ControlFilesBesideTheSongOrBesideWhatItsLinkNames) {
  slg_testing::ScratchDirectory dir;
  mkdir(dir.file("real").c_str(), 0755);
  slg_testing::write_file(dir.file("real/A.RCP"), "");
  ASSERT_EQ(symlink("real/A.RCP", dir.file("LINK.RCP").c_str()), 0);
  // The scratch directory's own path may hold links, which the function resolves too, so the
  // expected path is resolved likewise.
  char* real = realpath(dir.file("real").c_str(), nullptr);
  std::string real_dir = real;
  free(real);
  EXPECT_EQ(control_file_candidates(dir.file("LINK.RCP"), "SC55.GSD"),
            (std::vector<std::string>{dir.file("SC55.GSD"), real_dir + "/SC55.GSD"}));
  // Only the name counts: a path in the header reaches no other directory.
  EXPECT_EQ(control_file_candidates(dir.file("LINK.RCP"), "A:\\SOUND\\..\\SC55.GSD")[0],
            dir.file("SC55.GSD"));
  EXPECT_EQ(control_file_candidates(dir.file("LINK.RCP"), "../../etc/passwd")[0],
            dir.file("passwd"));
  // The cut leaves "..", which names no file.
  EXPECT_TRUE(control_file_candidates(dir.file("LINK.RCP"), "A:\\..").empty());
}

}  // namespace
}  // namespace rcp
