/*
 * Checks template expansion and path shortening with tables of inputs and expected texts. The
 * expansion tests go through expand_template, so they cover the splitting of file names and
 * directories together with the macros. A failing row is reported with its template or its path
 * and width, and the rows after it still run.
 */
#include "convert/command_template.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quon {

namespace {

struct Expansion {
  std::string program, command_line;
};

Expansion expand(const AppState& state, int marked, std::string_view text, std::string_view dir,
                 std::string_view file) {
  Expansion e;
  expand_template(state, marked, text, dir, file, e.program, e.command_line);
  return e;
}

TEST(ExpandTemplate, MacrosTakeTheirValues) {
  AppState state;
  state.switches.gs = SwitchState::kOn;
  state.switches.gm = SwitchState::kOff;
  // Only words 0 and 1 are set. "$2" therefore expands to nothing and leaves the blank before it
  // at the end of the expected line. In the same way cm is not touched, and the expected "100"
  // relies on it not being on by default.
  state.command_words[0] = "C:\\QUON\\QUON.COM";
  state.command_words[1] = "FIRST";
  struct Case {
    int marked;
    const char* text;
    const char* directory;
    const char* file;
    const char* command_line;
  } cases[] = {
      {0, "tool $d $p $c $x $e", "A:\\SONGS\\", "SONG.MID", "tool A: A:\\SONGS SONG.MID SONG MID"},
      {0, "tool $p|$d", "A:\\", "X", "tool A:|A:"},  // a root keeps no backslash
      {0, "tool $c=$x.$e", "A:\\", "ABC     .MID", "tool ABC.MID=ABC.MID"},  // listing layout
      {0, "tool [$c][$e]", "A:\\", "  README  ", "tool [README][]"},
      {2, "tool $c $x $e $d", "B:\\X\\", "ABC.MID", "tool $c $x $e B:"},  // left for the companion
      {0, "tool $f", "", "", "tool 100"},
      {0, "tool $0 $1 $2", "", "", "tool C:\\QUON\\QUON.COM FIRST "},
      {0, "tool $D $$d $$ $q", "A:\\", "", "tool $D $d $ $q"},
      {0, "tool  two  blanks", "", "", "tool  two  blanks"},
      {0, "tool end$", "", "", "tool end$"},
  };
  for (const Case& c : cases) {
    Expansion e = expand(state, c.marked, c.text, c.directory, c.file);
    EXPECT_EQ(e.command_line, c.command_line) << c.text;
    EXPECT_EQ(e.program, "tool");
  }
}

// A command without arguments still needs a blank after the program, or both results stay empty.
TEST(ExpandTemplate, TemplateWithoutBlankGivesNothing) {
  AppState state;
  Expansion e = expand(state, 0, "/usr/bin/slgc", "A:\\", "X.MID");
  EXPECT_EQ(e.program, "");
  EXPECT_EQ(e.command_line, "");
  e = expand(state, 0, "", "A:\\", "X.MID");
  EXPECT_EQ(e.command_line, "");
}

TEST(ShortenPath, KeepsLeadingDirectoriesThatFitAndTheLastComponent) {
  struct Case {
    const char* path;
    // The limits are tested from both sides: 15 is below the smallest width that shortens, 16 is
    // the first that does, and 40 equals the length of the long path, which then stays whole.
    int width;
    const char* shortened;
  } cases[] = {
      // 40 characters, five directories.
      {"C:\\MUSIC\\SONGS\\OLDER\\ARCHIVE\\FINAL\\A.MID", 20, "C:\\MUSIC\\..\\A.MID"},
      {"C:\\MUSIC\\SONGS\\OLDER\\ARCHIVE\\FINAL\\A.MID", 15,
       "C:\\MUSIC\\SONGS\\OLDER\\ARCHIVE\\FINAL\\A.MID"},
      {"C:\\MUSIC\\SONGS\\OLDER\\ARCHIVE\\FINAL\\A.MID", 40,
       "C:\\MUSIC\\SONGS\\OLDER\\ARCHIVE\\FINAL\\A.MID"},
      {"C:\\MUSIC\\SONGS\\OLDER\\ARCHIVE\\FINAL\\A.MID", 30, "C:\\MUSIC\\SONGS\\OLDER\\..\\A.MID"},
      {"C:\\MUSIC\\SONGS\\OLDER\\ARCHIVE\\FINAL\\", 20, "C:\\MUSIC\\..\\FINAL\\"},
      {"C:\\A\\VERYLONGNAMEOFAFILE.TXT", 16, "C:\\..\\VERYLONGNAMEOFAFILE.TXT"},  // may be longer
      {"\\AAAAAAAAAAAA\\VERYLONGNAMEOFAFILE.TXT", 20, "\\..\\VERYLONGNAMEOFAFILE.TXT"},
      // 955C, a character whose second byte is a backslash, is not a separator.
      {"C:\\DIR\\\x95\\ABCDEF\\GHIJKLMNOPQRST\\X", 16, "C:\\DIR\\..\\X"},
  };
  // In the row with 955C, counting that second byte as a separator would give 1 + 9 + 3 = 13,
  // which fits in 16, and the path would be cut in the middle of the character.
  for (const Case& c : cases) {
    EXPECT_EQ(shorten_path(c.path, c.width), c.shortened) << c.path << " " << c.width;
  }
}

}  // namespace

}  // namespace quon
