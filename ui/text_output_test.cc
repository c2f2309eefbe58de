#include "ui/text_output.h"

#include <gtest/gtest.h>

#include "base/sjis.h"
#include "tests/support/grid_text.h"
#include "ui/screen_grid.h"

namespace quon {

namespace {

class TextOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetScreen(); }
};

TEST_F(TextOutputTest, TextColourOrderMapsToNativeColours) {
  int expected[8] = {1, 33, 129, 161, 65, 97, 193, 225};  // black blue green cyan red magenta ...
  for (int colour = 0; colour < 8; ++colour) {
    SetTextColour(colour);
    MoveCursor(1, colour + 1);
    WriteText("x");
    EXPECT_EQ(attribute_at(1, colour + 1), expected[colour]) << colour;
  }
}

TEST_F(TextOutputTest, DoubleByteCharactersTakeTwoCells) {
  MoveCursor(4, 5);
  WriteText(sjis("aあｱ"));
  EXPECT_EQ(CursorColumn(), 9);
  EXPECT_EQ(the_screen().grid.at(4, 6).half, kLeftHalf);
  EXPECT_EQ(the_screen().grid.at(4, 7).half, kRightHalf);
  EXPECT_EQ(the_screen().grid.at(4, 7).code, 0x82A0);
  EXPECT_EQ(the_screen().grid.at(4, 8).code, 0xB1);
}

TEST_F(TextOutputTest, WriteNumberWritesSignDigitsAndABlank) {
  struct Case {
    long value;
    const char* cells;
  } cases[] = {{12, " 12 "}, {-3, "-3 "}, {0, " 0 "}, {480, " 480 "}};
  for (const Case& c : cases) {
    ResetScreen();
    WriteNumber(c.value);
    EXPECT_EQ(CursorColumn(), 1 + static_cast<int>(strlen(c.cells)));
    EXPECT_EQ(grid_text(1, 1, CursorColumn() - 1), c.cells);
  }
}

TEST_F(TextOutputTest, WriteLineScrollsOnlyTheRegionAndBlanksInTheTextColour) {
  MoveCursor(1, 1);
  WriteText("title");
  SetScrollRegion(2, 4);
  WriteLine("one");
  WriteLine("two");
  SetTextColour(6);
  WriteLine("three");  // ends on the region's last row: the region scrolls, "one" goes
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(grid_text(1, 1, 5), "title");
  EXPECT_EQ(grid_text(2, 1, 5), "two  ");
  EXPECT_EQ(grid_text(3, 1, 5), "three");
  EXPECT_EQ(grid_text(4, 1, 5), "     ");
  EXPECT_EQ(attribute_at(4, 6), 193);  // the freed row is blank in yellow
  EXPECT_EQ(attribute_at(5, 6), kWhiteVisible);
}

TEST_F(TextOutputTest, ClearTextBlanksTheRegionInTheCurrentAttribute) {
  for (int r = 1; r <= 25; ++r) MoveCursor(r, 1), WriteText("x");
  SetScrollRegion(2, 24);
  SetTextColour(3);
  ClearText();
  EXPECT_EQ(grid_text(1, 1, 1), "x");
  EXPECT_EQ(grid_text(2, 1, 1), " ");
  EXPECT_EQ(attribute_at(24, 80), 161);
  EXPECT_EQ(grid_text(25, 1, 1), "x");
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(TextOutputTest, TextPastColumnEightyGoesOnInTheNextRow) {
  MoveCursor(3, 79);
  WriteText("ab");
  EXPECT_EQ(CursorColumn(), 81);  // the wrap waits for the next character
  WriteText("c");
  EXPECT_EQ(grid_text(3, 79, 80), "ab");
  EXPECT_EQ(grid_text(4, 1, 1), "c");
  MoveCursor(6, 80);
  WriteText(sjis("あ"));  // would start in column 80: moves to the next row whole
  EXPECT_EQ(grid_text(6, 80, 80), " ");
  EXPECT_EQ(grid_text(7, 1, 2), sjis("あ"));
}

TEST(CentredColumn, HalvesGoToTheEvenColumn) {
  struct Case {
    int room, length, column;
  } cases[] = {
      // The file list's frame (39 cells).
      {39, 9, 16},
      {39, 10, 16},  // 15.5 goes to the even 16
      {39, 11, 15},
      {39, 12, 14},  // 14.5 goes to the even 14
      // The tree's box (43 cells).
      {43, 9, 18},
      {43, 10, 18},  // 17.5 goes to the even 18
      {43, 12, 16},  // 16.5 goes to the even 16
      // A whole row.
      {80, 20, 31},
      {80, 21, 30},  // 30.5 goes to the even 30
      {80, 80, 1},
      {80, 81, 1},  // 0.5 would go to 0: never left of the first column
      {80, 90, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CentredColumn(c.room, c.length), c.column) << c.room << " " << c.length;
  }
}

TEST_F(TextOutputTest, CursorAndDisplayStateDoNotTouchTheGrid) {
  ScreenGrid before = the_screen().grid;
  SetCursor(true, 1, 15);
  SetCursor(false);
  SetTextDisplay(false);
  EXPECT_FALSE(the_screen().text.cursor_visible);
  EXPECT_EQ(the_screen().text.cursor_first_line, 1);
  EXPECT_FALSE(the_screen().text.display_on);
  EXPECT_EQ(the_screen().grid.at(1, 1).code, before.at(1, 1).code);
}

}  // namespace

}  // namespace quon
