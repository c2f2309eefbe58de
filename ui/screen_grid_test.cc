#include "ui/screen_grid.h"

#include <gtest/gtest.h>

#include "base/sjis.h"
#include "tests/support/grid_text.h"
#include "ui/text_output.h"

namespace quon {

namespace {

class ScreenGridTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetScreen(); }
  static void write_at(int row, int column, std::string_view utf8) {
    MoveCursor(row, column);
    WriteText(sjis(utf8));
  }
};

TEST_F(ScreenGridTest, FillAttributesComputesTheByteFromColourAndFlags) {
  struct Case {
    int flags, colour, attribute;
  } cases[] = {
      {0, 7, 225},  {0, 6, 193}, {0, 5, 161}, {0, 1, 33},   {4, 5, 165},       {1, 7, 224},
      {0, 13, 161}, {6, 5, 167}, {8, 5, 169}, {12, 5, 173}, {256 + 4, 7, 229},
  };
  for (const Case& c : cases) {
    FillAttributes(3, 10, 2, 1, c.flags, c.colour);
    EXPECT_EQ(attribute_at(3, 10), c.attribute) << c.flags << "/" << c.colour;
    EXPECT_EQ(attribute_at(3, 11), c.attribute);
  }
  EXPECT_EQ(attribute_at(3, 9), kWhiteVisible);
  EXPECT_EQ(attribute_at(3, 12), kWhiteVisible);
  FillAttributes(3, 10, 0, 1, 0, 1);  // width 0 changes nothing
  EXPECT_EQ(attribute_at(3, 10), 229);
}

TEST_F(ScreenGridTest, FillCharactersRepairsCutDoubleByteCharactersOnBothSides) {
  struct Case {
    int column, width;
    const char* row;  // columns 1-10 afterwards
  } cases[] = {
      // "あいう" stands in columns 2-7; the fill cuts characters or does not.
      {3, 2, " \x20\x20\x20\x20\x82\xA4   "},  // starts on a right half, ends on a left half
      {4, 2, " \x82\xA0\x20\x20\x82\xA4   "},  // fills the whole of い: nothing cut
      {2, 1, " -\x20\x82\xA2\x82\xA4   "},     // ends on a left half: its right half goes
      {7, 2, " \x82\xA0\x82\xA2\x20--  "},     // starts on a right half: its left half goes
  };
  for (const Case& c : cases) {
    ResetScreen();
    write_at(1, 2, "あいう");
    FillAttributes(1, 1, 80, 1, 0, 5);
    FillCharacters(1, c.column, c.width, 1, '-');
    std::string expected = c.row;
    std::string shown = grid_text(1, 1, 10);
    // Cells filled by the call show "-" here; the fill code itself is blank in the cases.
    for (int i = 0; i < c.width; ++i) expected[static_cast<size_t>(c.column - 1 + i)] = '-';
    EXPECT_EQ(shown, expected) << "column " << c.column;
    for (int col = 1; col <= 10; ++col) EXPECT_EQ(attribute_at(1, col), 161);  // kept
  }
}

TEST_F(ScreenGridTest, OpaqueFrameBlanksItsInteriorAndTransparentOneKeepsIt) {
  write_at(2, 1, "abcdefgh");
  write_at(3, 1, "abcdefgh");
  FillAttributes(3, 3, 2, 1, 4, 6);
  DrawFrame(1, 1, 2, 2, 1, kFrameTopLeft, kFrameTopRight, kFrameBottomLeft, kFrameBottomRight,
            kFrameHorizontal, kFrameVertical);
  EXPECT_EQ(grid_text(1, 2, 5), "\x9C\x95\x95\x9D");
  EXPECT_EQ(grid_text(2, 1, 6),
            "a\x96"
            "cd\x96"
            "f");
  EXPECT_EQ(grid_text(3, 2, 5), "\x9E\x95\x95\x9F");
  EXPECT_EQ(attribute_at(3, 3), 197);  // attributes are not the frame's business

  DrawFrame(0, 1, 2, 2, 1, kFrameTopLeft, kFrameTopRight, kFrameBottomLeft, kFrameBottomRight,
            kFrameHorizontal, kFrameVertical);
  EXPECT_EQ(grid_text(2, 1, 6),
            "a\x96  \x96"
            "f");
}

TEST_F(ScreenGridTest, TransparentFrameStillRepairsItsOuterSides) {
  write_at(5, 1, "あいうえ");  // columns 1-8
  DrawFrame(1, 4, 2, 3, 1, kFrameTeeRight, kFrameTeeLeft, kFrameBottomLeft, kFrameBottomRight,
            kFrameHorizontal, kFrameVertical);
  // The side at column 2 cuts あ: its left half at column 1 goes. The side at column 6 takes
  // the right half of う, whose left half inside the frame is left as it is; え just outside is
  // not cut and stays.
  EXPECT_EQ(grid_text(5, 1, 8), " \x96\x82\xA2#\x96\x82\xA6");
}

TEST_F(ScreenGridTest, FrameOfInnerHeightZeroIsTwoRows) {
  DrawFrame(0, 10, 10, 0, 0, kFrameTopLeft, kFrameTopRight, kFrameBottomLeft, kFrameBottomRight,
            kFrameHorizontal, kFrameVertical);
  EXPECT_EQ(grid_text(10, 10, 11), "\x9C\x9D");
  EXPECT_EQ(grid_text(11, 10, 11), "\x9E\x9F");
  EXPECT_EQ(grid_text(12, 10, 11), "  ");
}

TEST_F(ScreenGridTest, RestoreReproducesHalfCharactersAtTheEdges) {
  write_at(7, 1, "漢字テキスト");
  FillAttributes(7, 1, 12, 1, 2, 3);
  SaveArea area;
  SaveRect(7, 2, 6, 2, area);  // cuts 漢 and キ
  ASSERT_EQ(area.size(), 24u);
  ScreenGrid before = the_screen().grid;
  FillCharacters(7, 1, 80, 2, ' ');
  FillAttributes(7, 1, 80, 2, 0, 1);
  RestoreRect(7, 2, 6, 2, area);
  for (int c = 2; c <= 7; ++c) {
    const TextCell &now = the_screen().grid.at(7, c), &was = before.at(7, c);
    EXPECT_EQ(now.code, was.code) << c;
    EXPECT_EQ(now.attribute, was.attribute) << c;
    EXPECT_EQ(now.half, was.half) << c;
  }
  EXPECT_EQ(the_screen().grid.at(7, 2).half, kRightHalf);
  EXPECT_EQ(grid_text(7, 1, 1), " ");  // outside the rectangle nothing came back
}

TEST_F(ScreenGridTest, ScrollRectMovesOnlyItsRectangle) {
  for (int r = 2; r <= 11; ++r) write_at(r, 1, std::string(10, static_cast<char>('a' + r)));
  SetTextColour(1);
  FillAttributes(4, 1, 10, 1, 0, 6);
  ScrollRect(3, 6, 3, 10, 1);
  EXPECT_EQ(grid_text(2, 1, 10), "cccccccccc");
  EXPECT_EQ(grid_text(3, 1, 10), "ddeeeedddd");
  EXPECT_EQ(attribute_at(3, 3), 193);  // attributes travel with the cells
  EXPECT_EQ(grid_text(9, 1, 10), "jjkkkkjjjj");
  EXPECT_EQ(grid_text(10, 1, 10), "kk    kkkk");
  EXPECT_EQ(attribute_at(10, 3), kWhiteVisible);  // white whatever the text colour
  EXPECT_EQ(grid_text(11, 1, 10), "llllllllll");

  ScrollRect(3, 6, 3, 10, 2);
  EXPECT_EQ(grid_text(3, 1, 10), "dd    dddd");
  EXPECT_EQ(grid_text(4, 1, 10), "eeeeeeeeee");
  ScrollRect(6, 3, 3, 10, 1);  // right < left: nothing
  EXPECT_EQ(grid_text(4, 1, 10), "eeeeeeeeee");
}

TEST_F(ScreenGridTest, AGridOfAnotherSizeKeepsItsOperationsInsideItsOwnEdges) {
  ResizeScreen(30, 100);
  EXPECT_EQ(the_screen().text.scroll_bottom, 30);
  FillCharacters(30, 95, 20, 1, '#');  // clipped at column 100, not at 80
  EXPECT_EQ(grid_text(30, 94, 100), " ######");
  FillAttributes(29, 99, 5, 5, 4, kCyan);
  EXPECT_EQ(attribute_at(30, 100), 165);
  // Text wraps at the grid's own last column; a double-byte character that would start there
  // goes to the next row whole.
  write_at(5, 98, "ab漢");
  EXPECT_EQ(grid_text(5, 98, 100), "ab ");
  EXPECT_EQ(grid_text(6, 1, 2), "\x8A\xBF");
  MoveCursor(40, 120);
  EXPECT_EQ(CursorRow(), 30);
  EXPECT_EQ(CursorColumn(), 100);
  ScrollRect(1, 100, 29, 30, 1);
  EXPECT_EQ(grid_text(30, 94, 100), "       ");
  ResetScreen();  // back to the system's 80 x 25
  EXPECT_EQ(the_screen().grid.columns, kScreenColumns);
  EXPECT_EQ(the_screen().grid.cells.size(), static_cast<size_t>(kScreenRows * kScreenColumns));
}

}  // namespace

}  // namespace quon
