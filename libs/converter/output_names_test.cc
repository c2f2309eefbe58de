/*
 * Checks the SMF's name for each kind of song name, and the extension test.
 */
#include "libs/converter/output_names.h"

#include <gtest/gtest.h>

namespace converter {
namespace {

// Among the cases are a mixed-case extension, one of digits only, a dot only in the directory and
// a dot that begins the name.
TEST(OutputNames, TheSmfTakesTheCaseOfTheSongsExtension) {
  struct Case {
    const char* song;
    const char* smf;
  } cases[] = {
      {"SONG.RCP", "SONG.MID"}, {"song.rcp", "song.mid"}, {"Song.Sng", "Song.mid"},
      {"A.R36", "A.MID"},       {"a.g18", "a.mid"},       {"dir.x/SONG", "dir.x/SONG.mid"},
      {"x/B.SNG", "x/B.MID"},   {"T.123", "T.mid"},       {".RCP", ".RCP.mid"},
  };
  for (const Case& c : cases) EXPECT_EQ(smf_path_for(c.song), c.smf) << c.song;
  EXPECT_TRUE(has_extension("old.Mcp", "MCP"));
  EXPECT_FALSE(has_extension("old.mcpx", "MCP"));
  EXPECT_FALSE(has_extension("mcp", "MCP"));
}

}  // namespace
}  // namespace converter
