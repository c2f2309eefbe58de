/*
 * Checks output_path_for on a table of paths in both directions. The rows include extensions
 * shorter and longer than three letters, one with a digit, names without any, and dots that belong
 * to a directory or a hidden file.
 */
#include "file_names.h"

#include <gtest/gtest.h>

namespace slg {
namespace {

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

}  // namespace
}  // namespace slg
