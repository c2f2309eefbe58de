// The text view on the in-memory grid: Shift-JIS and UTF-8 texts shown in the grid's Shift-JIS,
// line ends hidden, tabs set, and the keys.
#include "tools/quon-view/text_screen.h"
#include "tools/quon-view/file_reading.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/sjis.h"
#include "tests/support/grid_text.h"
#include "tools/quon-view/viewer.h"
#include "ui/screen.h"

namespace quon {

namespace {

std::string padded(std::string text, size_t width = 80) {
  text.resize(width, ' ');
  return text;
}

TEST(ShownText, EachNameIsTakenInTheCodingItsBytesTell) {
  const std::string kU = std::string(1, kUnicodeMark);
  struct Case {
    std::string bytes;
    TextCoding coding;
    std::string grid;  // as the grid holds it
  } cases[] = {
      {"plain ASCII", TextCoding::kShiftJis, "plain ASCII"},
      {"\x83\x73\x83\x41\x83\x6D", TextCoding::kShiftJis, "\x83\x73\x83\x41\x83\x6D"},  // ピアノ
      {"\xB1\xB2\xB3", TextCoding::kShiftJis, "\xB1\xB2\xB3"},              // half-width katakana
      {"E.\xCB\xDF\xB1\xC9", TextCoding::kShiftJis, "E.\xCB\xDF\xB1\xC9"},  // E.ﾋﾟｱﾉ
      {"Piano\x94\xBA\x91\x74", TextCoding::kShiftJis, "Piano\x94\xBA\x91\x74"},  // Piano伴奏
      {"ピアノ", TextCoding::kUtf8, "\x83\x73\x83\x41\x83\x6D"},
      {"caf\xC3\xA9", TextCoding::kUtf8, "caf" + kU + std::string("\x00\xE9", 2)},
      {"Straße ♪", TextCoding::kUtf8, "Stra" + kU + std::string("\x00\xDF", 2) + "e \x81\xF4"},
      {"\xF0\x9D\x84\x9E", TextCoding::kUtf8, "?"},  // beyond U+FFFF
      {"Sp\xE5r 1", TextCoding::kLatin1, "Sp" + kU + std::string("\x00\xE5", 2) + "r 1"},
      {"M\xFCller", TextCoding::kLatin1, "M" + kU + std::string("\x00\xFC", 2) + "ller"},
      {"\xC7"
       "a va",
       TextCoding::kLatin1, kU + std::string("\x00\xC7", 2) + "a va"},
      {"Caf\xE9", TextCoding::kLatin1, "Caf" + kU + std::string("\x00\xE9", 2)},
      {"\xA9 1994 \x96", TextCoding::kLatin1, kU + std::string("\x00\xA9", 2) + " 1994  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(coding_of(c.bytes), c.coding) << c.bytes;
    EXPECT_EQ(one_line(grid_text_of(c.bytes, coding_of(c.bytes))), c.grid) << c.bytes;
  }
  // A coding chosen for all.
  EXPECT_EQ(one_line_of("\x83\x41", CodingChoice::kLatin1), " A");  // a control code, then A
  EXPECT_EQ(one_line_of("Sp\xE5r", CodingChoice::kShiftJis), "Sp\xE5r");
  EXPECT_EQ(one_line_of("\xFF", CodingChoice::kShiftJis), "\xFD");  // never a cell of its own
  CodingChoice choice = CodingChoice::kAuto;
  EXPECT_TRUE(coding_choice_of("Latin-1", choice));
  EXPECT_EQ(choice, CodingChoice::kLatin1);
  EXPECT_FALSE(coding_choice_of("ebcdic", choice));
}

TEST(ShownText, FittingNeverCutsADoubleByteCharacter) {
  struct Case {
    std::string text;
    int width, skip;
    std::string fitted;
  } cases[] = {
      {"abc", 5, 0, "abc  "},
      {"abcdef", 3, 2, "cde"},
      {"a\x82\xA0"
       "b",
       2, 0, "a "},  // あ would stand across the right edge
      {"a\x82\xA0"
       "b",
       2, 2, " b"},  // ... and across the left edge
      {"a\x82\xA0"
       "b",
       3, 1,
       "\x82\xA0"
       "b"},
      {"a\x82", 3, 0, "a\x82 "},  // a lead byte at the end is one cell
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitted_cells(c.text, c.width, c.skip), c.fitted) << c.text << " " << c.skip;
  }
  EXPECT_EQ(one_line("a\tb\r\n\x95\x5C"), "a b  \x95\x5C");  // 表's second byte stays
}

class TextScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetScreen(); }
  void TearDown() override {
    close_viewer(viewer);
    ResetScreen();
  }
  void open(std::string bytes) {
    ViewedFile file;
    file.name = "NOTES.TXT";
    file.bytes = std::move(bytes);
    open_viewer(std::move(file), viewer);
    draw_viewer(viewer);
  }
  void press(const std::string& key) {
    ASSERT_TRUE(act_on_view_key(viewer, key));
    draw_viewer(viewer);
  }
  static std::string special(uint8_t code) { return std::string{'\0', static_cast<char>(code)}; }
  Viewer viewer;
};

TEST_F(TextScreenTest, LineEndsAreHiddenTabsSetAndShiftJisShownAsItIs) {
  open("first\r\n\tsecond\ttab\r\n\x83\x73\x83\x41\x83\x6D\r\nlast\r\n\x1A");
  EXPECT_EQ(grid_text(1), padded(" NOTES.TXT  Shift-JIS  lines 1-4 of 4"));
  EXPECT_EQ(attribute_at(1, 1), 165);
  EXPECT_EQ(grid_text(2), padded("first"));
  EXPECT_EQ(grid_text(3), padded("        second  tab"));
  EXPECT_EQ(grid_text(4), padded("\x83\x73\x83\x41\x83\x6D"));
  EXPECT_EQ(grid_text(5), padded("last"));
  EXPECT_EQ(grid_text(6), padded(""));  // the end-of-file mark is not a line
  EXPECT_TRUE(grid_text(25).starts_with(sjis(" ↑↓"))) << grid_text(25);
  EXPECT_FALSE(the_screen().text.cursor_visible);
}

TEST_F(TextScreenTest, AUtf8TextIsShownInTheGridsShiftJis) {
  open("   1|1|000 @NAME \"ピアノ\"\n   1|1|000 @LYRIC \"𝄞\"\n");
  EXPECT_TRUE(grid_text(1).starts_with(" NOTES.TXT  UTF-8  ")) << grid_text(1);
  EXPECT_EQ(grid_text(2), padded("   1|1|000 @NAME \"\x83\x73\x83\x41\x83\x6D\""));
  EXPECT_EQ(grid_text(3), padded("   1|1|000 @LYRIC \"?\""));  // no Shift-JIS code
}

TEST_F(TextScreenTest, KeysScrollWithinTheText) {
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + std::string(90, '-') + "|\n";
  open(text);
  struct Step {
    std::string key;
    const char* first_row;  // row 2, its first cells
  } steps[] = {
      {special(kKeyDown), "line 2-"},    {special(kKeyRollUp), "line 25-"},
      {special(kKeyHelp), "line 78-"},  // the last page shows 23 lines: 78 to 100
      {special(kKeyRollUp), "line 78-"}, {special(kKeyRollDown), "line 55-"},
      {special(kKeyRight), "-------"},  // eight cells across
      {special(kKeyHome), "line 1-"},   // the top, and the left edge again
      {special(kKeyUp), "line 1-"},
  };
  for (const Step& step : steps) {
    press(step.key);
    std::string row = grid_text(2);
    EXPECT_EQ(row.substr(0, std::strlen(step.first_row)), step.first_row) << step.first_row;
  }
  for (int i = 0; i < 10; ++i) press(special(kKeyRight));  // no further than the widest line
  EXPECT_TRUE(grid_text(2).starts_with("-")) << grid_text(2);
  // 19 cells across: the widest line (line 100, 99 cells) would end in the last column; line 1
  // has 97 and ends in column 78.
  EXPECT_EQ(viewer.text.first_cell, 19);
  EXPECT_EQ(grid_text(2).find('|'), 77u);
  EXPECT_FALSE(act_on_view_key(viewer, "q"));  // a text alone: q leaves
}

TEST_F(TextScreenTest, AFileThatCannotBeReadShowsWhy) {
  open_viewer(read_viewed_file("/nonexistent/SONG.MID"), viewer);
  draw_viewer(viewer);
  EXPECT_EQ(grid_text(2), padded("/nonexistent/SONG.MID: No such file or directory"));
  ViewedFile broken;
  broken.name = "BROKEN.MID";
  broken.bytes = std::string("MThd\0\0\0\6\0\1\0\1\1\xE0MTrk\0\0\0\x40", 22);
  broken.smf = true;
  broken.trouble = "BROKEN.MID: is an SMF that cannot be read: track 1, byte 22: ...";
  open_viewer(std::move(broken), viewer);
  EXPECT_EQ(viewer.mode, ViewMode::kText);
  draw_viewer(viewer);
  EXPECT_TRUE(grid_text(2).starts_with("BROKEN.MID: is an SMF that cannot be read: "))
      << grid_text(2);
  EXPECT_TRUE(act_on_view_key(viewer, "t"));  // no picture to go to
  EXPECT_EQ(viewer.mode, ViewMode::kText);
  EXPECT_FALSE(act_on_view_key(viewer, "q"));
}

}  // namespace

}  // namespace quon
