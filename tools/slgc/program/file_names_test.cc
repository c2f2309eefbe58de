/*
 * Checks output naming on plain strings, then case-blind lookup against real files in a scratch
 * directory.
 */
#include "file_names.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace slg {
namespace {

// An extension letter without a counterpart follows the last one, so "x.M" gives "SLG"; a digit
// counts as lower case, as "x.m1" shows. A dot in a directory name or at the start of the file
// name begins no extension.
TEST(FileNames, OutputTakesTheCaseOfTheInputExtension) {
  struct Case {
    const char* input;
    bool to_smf;
    const char* output;
  } cases[] = {
      {"SONG.MID", false, "SONG.SLG"},
      {"song.mid", false, "song.slg"},
      {"Song.Mid", false, "Song.Slg"},
      {"song.SLG", true, "song.MID"},
      {"a.b/song.mi", false, "a.b/song.slg"},
      {"x.M", false, "x.SLG"},
      {"x.m1", false, "x.slg"},
      {"x.midi", false, "x.slg"},
      {"song", false, "song.slg"},
      {"SONG", true, "SONG.MID"},
      {"dir.x/song", false, "dir.x/song.slg"},
      {".hidden", false, ".hidden.slg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(output_path_for(c.input, c.to_smf), c.output) << c.input;
  }
}

// Needs a file system that tells letter case apart, since two of the names differ only in case.
TEST(FileNames, FoundWithoutRegardToLetterCase) {
  slg_testing::ScratchDirectory dir;
  slg_testing::write_file(dir.file("Song.mid"), "");
  slg_testing::write_file(dir.file("song.MID"), "");
  slg_testing::write_file(dir.file("exact.mid"), "");
  EXPECT_EQ(find_ignoring_case(dir.file("exact.mid")), dir.file("exact.mid"));
  EXPECT_EQ(find_ignoring_case(dir.file("EXACT.MID")), dir.file("exact.mid"));
  // Of two that differ only in case the first in byte order is taken, whatever the listing.
  EXPECT_EQ(find_ignoring_case(dir.file("SONG.MID")), dir.file("Song.mid"));
  // The exact name wins although "Song.mid" sorts before it.
  EXPECT_EQ(find_ignoring_case(dir.file("song.MID")), dir.file("song.MID"));
  EXPECT_EQ(find_ignoring_case(dir.file("none.mid")), "");
  // A missing directory gives the same empty result as a missing file.
  EXPECT_EQ(find_ignoring_case(dir.file("nodir/song.mid")), "");
}

}  // namespace
}  // namespace slg
