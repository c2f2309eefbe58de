#include "file_names.h"

#include <gtest/gtest.h>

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
  // The exact name wins here, although "Song.mid" comes first in byte order.
  EXPECT_EQ(find_ignoring_case(dir / "song.MID"), dir / "song.MID");
  EXPECT_EQ(find_ignoring_case(dir / "none.mid"), "");
  EXPECT_EQ(find_ignoring_case(dir / "nodir/song.mid"), "");
}

}  // namespace
}  // namespace tool_output
