/*
 * Writes byte strings into the screen's character grid at a cursor that moves along with them.
 * Cursor, attribute and scroll region live in the one shared screen, so each call builds on what
 * earlier calls left there. Lines, numbers and runs of blanks all go through WriteText, which
 * wraps with new_line and stores cells with put_cell.
 */
#include "ui/text_output.h"

#include <algorithm>
#include <string>

#include "base/sjis.h"
#include "ui/screen.h"
#include "ui/screen_grid.h"

namespace quon {

namespace {

TextState& text() {
  return the_screen().text;
}

int rows() {
  return the_screen().grid.rows;
}

int columns() {
  return the_screen().grid.columns;
}

// To column 1 of the next row, scrolling the region when the cursor stands on its last row.
void new_line() {
  TextState& t = text();
  t.cursor_column = 1;
  if (t.cursor_row == t.scroll_bottom) {
    ScreenGrid& grid = the_screen().grid;
    // The pointer ranges run across row ends, so the grid must hold its rows one after another in
    // memory. The rows overlap, but copying front to back towards the top is sound.
    std::copy(&grid.at(t.scroll_top + 1, 1), &grid.at(t.scroll_bottom, columns()) + 1,
              &grid.at(t.scroll_top, 1));
    std::fill(&grid.at(t.scroll_bottom, 1), &grid.at(t.scroll_bottom, columns()) + 1,
              TextCell{' ', t.text_attribute, kWholeCell});
  } else if (t.cursor_row < rows()) {
    ++t.cursor_row;
  }
}

void put_cell(uint16_t code, uint8_t half) {
  TextState& t = text();
  if (t.cursor_row < 1 || t.cursor_row > rows() || t.cursor_column < 1) return;
  the_screen().grid.at(t.cursor_row, t.cursor_column) = TextCell{code, t.text_attribute, half};
  ++t.cursor_column;
}

}  // namespace

void ClearText() {
  TextState& t = text();
  ScreenGrid& grid = the_screen().grid;
  std::fill(&grid.at(t.scroll_top, 1), &grid.at(t.scroll_bottom, columns()) + 1,
            TextCell{' ', t.text_attribute, kWholeCell});
  t.cursor_row = t.scroll_top;
  t.cursor_column = 1;
}

void SetScrollRegion(int top, int bottom) {
  TextState& t = text();
  t.scroll_top = std::clamp(top, 1, rows());
  // The lower limit is the top already clamped, so the region keeps at least one row: top 30,
  // bottom 2 on 25 rows gives 25 to 25.
  t.scroll_bottom = std::clamp(bottom, t.scroll_top, rows());
  t.cursor_row = t.scroll_top;
  t.cursor_column = 1;
}

void MoveCursor(int row, int column) {
  text().cursor_row = std::clamp(row, 1, rows());
  text().cursor_column = std::clamp(column, 1, columns());
}

void SetCursor(bool visible, int first_line, int last_line) {
  TextState& t = text();
  t.cursor_visible = visible;
  if (first_line >= 0 && last_line >= 0) {
    t.cursor_first_line = std::clamp(first_line, 0, 15);
    t.cursor_last_line = std::clamp(last_line, 0, 15);
  }
}

void SetTextColour(int colour) {
  static constexpr int kNative[8] = {0, 1, 4, 5, 2, 3, 6, 7};
  text().text_attribute = static_cast<uint8_t>(kNative[colour & 7] * 32 + 1);
}

void WriteText(std::string_view bytes) {
  TextState& t = text();
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(bytes[i]);
    // A lead byte at the very end of the text has no partner and takes one cell.
    bool double_byte = is_text_lead_byte(b) && i + 1 < bytes.size();
    // Wrapping waits for the next character, so filling the last column does not scroll by itself.
    // It also keeps put_cell, which has no upper column check, inside the row.
    if (t.cursor_column > columns()) new_line();
    if (double_byte && t.cursor_column == columns()) {
      put_cell(' ', kWholeCell);
      new_line();
    }
    if (double_byte) {
      uint16_t code = static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(bytes[++i]));
      put_cell(code, kLeftHalf);
      put_cell(code, kRightHalf);
    } else {
      put_cell(b, kWholeCell);
    }
  }
}

void WriteLine(std::string_view bytes) {
  WriteText(bytes);
  new_line();
}

void WriteSpaces(int n) {
  WriteText(std::string(static_cast<size_t>(std::max(n, 0)), ' '));
}

void WriteNumber(long value) {
  // Negating as unsigned keeps the smallest long exact, where -value would overflow.
  unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : value;
  std::string digits = std::to_string(magnitude);
  WriteText((value < 0 ? "-" : " ") + digits + " ");
}

int CursorRow() {
  return text().cursor_row;
}
int CursorColumn() {
  return text().cursor_column;
}

void SetTextDisplay(bool on) {
  text().display_on = on;
}

int CentredColumn(int room, int length) {
  int twice = 2 + room - length;  // the column in halves, to stay exact
  if (twice < 2) return 1;
  int column = twice / 2;
  // Room 39 and length 10 give twice = 31, so 15 goes up to 16; length 12 gives 29, and 14 is
  // already even.
  if (twice % 2 != 0 && column % 2 != 0) ++column;
  return column;
}

}  // namespace quon
