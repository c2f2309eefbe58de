/*
 * Checks the lookup and the identity test on real files, with names that differ in nothing but
 * case.
 */
#include "libs/output/file_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/scratch_directory.h"

namespace tool_output {
namespace {

TEST(FileNames, FoundWithoutRegardToLetterCase) {
  quon::ScratchDirectory dir;
  dir.file("Song.mid");
  dir.file("song.MID");
  dir.file("exact.mid");
  EXPECT_EQ(find_ignoring_case(dir / "exact.mid"), dir / "exact.mid");
  EXPECT_EQ(find_ignoring_case(dir / "EXACT.MID"), dir / "exact.mid");
  // Of two that differ only in case the first in byte order is taken, whatever the listing.
  EXPECT_EQ(find_ignoring_case(dir / "SONG.MID"), dir / "Song.mid");
  // The exact name is returned before the directory is listed, though "Song.mid" sorts first.
  EXPECT_EQ(find_ignoring_case(dir / "song.MID"), dir / "song.MID");
  EXPECT_EQ(find_ignoring_case(dir / "none.mid"), "");
  // Here opendir fails, which gives the same empty result as no match.
  EXPECT_EQ(find_ignoring_case(dir / "nodir/song.mid"), "");
}

TEST(FileNames, SameFileThroughLinks) {
  quon::ScratchDirectory dir;
  dir.file("a");
  dir.file("b");
  // A relative link target is resolved from the link's own directory.
  ASSERT_EQ(symlink("a", (dir / "link").c_str()), 0);
  EXPECT_TRUE(same_file(dir / "a", dir / "link"));
  EXPECT_FALSE(same_file(dir / "a", dir / "b"));
  EXPECT_FALSE(same_file(dir / "a", dir / "none"));
}

}  // namespace
}  // namespace tool_output
