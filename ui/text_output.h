// Cursor-based text output over the grid: the cursor, the current text attribute and the scroll
// region. Texts are Shift-JIS; one byte takes one cell, a double-byte character two.
#pragma once

#include <string_view>

namespace quon {

// Colour numbers of SetTextColour, which come in their own order.
enum TextColour {
  kTextBlack,
  kTextBlue,
  kTextGreen,
  kTextCyan,
  kTextRed,
  kTextMagenta,
  kTextYellow,
  kTextWhite
};

// Blanks the rows of the scroll region in the current attribute; cursor to the region's top.
void ClearText();
void SetScrollRegion(int top, int bottom);
void MoveCursor(int row, int column);
// Shows or hides the cursor; first and last raster line (0-15) set its shape when given.
void SetCursor(bool visible, int first_line = -1, int last_line = -1);
void SetTextColour(int colour);
// Writes at the cursor in the current attribute. Text that runs past the last column (80) goes on
// at the start of the next row (scrolling at the region's bottom); a double-byte character that
// would start in the last column moves to the next row whole, leaving a blank.
void WriteText(std::string_view text);
// WriteText, then the start of the next row; below the region's last row the region scrolls.
void WriteLine(std::string_view text);
void WriteSpaces(int n);
// A minus sign or a blank, the digits and one blank.
void WriteNumber(long value);
int CursorRow();
int CursorColumn();
// Shows or blanks the whole text layer; the grid is not changed.
void SetTextDisplay(bool on);

// The column where a text of `length` cells starts centred in the `room` cells from column 1:
// 1 + (room - length) / 2, halves to the even neighbour; never left of column 1.
int CentredColumn(int room, int length);

}  // namespace quon
