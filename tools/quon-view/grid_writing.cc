/*
 * Draws fixed-width rows on the screen grid: put_keys_or_message picks a text and a colour for
 * put_row, which writes the characters through put_cells and then colours them.
 */
#include "tools/quon-view/grid_writing.h"

#include <string>

#include "tools/quon-view/shown_text.h"
#include "ui/screen.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

namespace quon {

void put_cells(int row, int column, int width, std::string_view sjis, int skip) {
  if (width <= 0) return;
  SetTextColour(kTextWhite);
  MoveCursor(row, column);
  WriteText(fitted_cells(sjis, width, skip));
}

void put_row(int row, int width, std::string_view sjis, int flags, int colour) {
  put_cells(row, 1, width, sjis);
  // Comes after put_cells, which sets white for the text it writes.
  FillAttributes(row, 1, width, 1, flags, colour);
}

void put_keys_or_message(int row, int width, std::string_view keys, std::string_view message) {
  if (message.empty()) {
    put_row(row, width, keys, 0, kCyan);
  } else {
    put_row(row, width, " " + std::string(message), 0, kYellow);
  }
}

}  // namespace quon
