#include "tools/quon-view/grid_writing.h"

#include <algorithm>
#include <string>

#include "tools/quon-view/shown_text.h"
#include "ui/screen.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

namespace quon {

void put_cells(int row, int column, int width, std::string_view text, int skip) {
  if (width <= 0) return;
  SetTextColour(kTextWhite);
  MoveCursor(row, column);
  std::string fitted = fitted_cells(text, width, skip);
  std::string_view rest = fitted;
  ScreenGrid& grid = the_screen().grid;
  // A character Shift-JIS lacks: a Unicode cell after the text before it. (A grid text holds its
  // mark nowhere else: no character of Shift-JIS has the byte.)
  for (size_t mark;
       (mark = rest.find(kUnicodeMark)) != std::string_view::npos && mark + 2 < rest.size();) {
    WriteText(rest.substr(0, mark));
    int at = CursorColumn();
    if (at <= grid.columns) {
      uint16_t code = static_cast<uint16_t>(static_cast<uint8_t>(rest[mark + 1]) << 8 |
                                            static_cast<uint8_t>(rest[mark + 2]));
      grid.at(row, at) = TextCell{code, the_screen().text.text_attribute, kUnicodeCell};
      MoveCursor(row, at + 1);
    }
    rest.remove_prefix(mark + 3);
  }
  // The blanks after the text go straight onto the grid, as WriteText would put them: most of a
  // screen's cells are such blanks.
  size_t text_end = rest.find_last_not_of(' ') + 1;  // npos + 1: all blanks
  WriteText(rest.substr(0, text_end));
  int from = CursorColumn(), blanks = static_cast<int>(rest.size() - text_end);
  if (blanks > 0 && from <= grid.columns) {
    int to = std::min(grid.columns, from + blanks - 1);
    const TextCell blank{' ', the_screen().text.text_attribute, kWholeCell};
    std::fill(&grid.at(row, from), &grid.at(row, to) + 1, blank);
    MoveCursor(row, to + 1);
  }
}

void put_row(int row, int width, std::string_view sjis, int flags, int colour) {
  put_cells(row, 1, width, sjis);
  if (flags != 0 || colour != kWhite) FillAttributes(row, 1, width, 1, flags, colour);
}

void put_keys_or_message(int row, int width, std::string_view keys, std::string_view message) {
  if (message.empty()) {
    put_row(row, width, keys, 0, kCyan);
  } else {
    put_row(row, width, " " + std::string(message), 0, kYellow);
  }
}

}  // namespace quon
