#include "tools/quon-view/grid_writing.h"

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
  for (size_t i = 0; i < rest.size();) {
    size_t length = grid_character_length(rest, i);
    if (length != 3) {
      i += length;
      continue;
    }
    // A character Shift-JIS lacks: a Unicode cell after the text before it.
    WriteText(rest.substr(0, i));
    int at = CursorColumn();
    uint16_t code = static_cast<uint16_t>(static_cast<uint8_t>(rest[i + 1]) << 8 |
                                          static_cast<uint8_t>(rest[i + 2]));
    the_screen().grid.at(row, at) = TextCell{code, the_screen().text.text_attribute, kUnicodeCell};
    MoveCursor(row, at + 1);
    rest.remove_prefix(i + 3);
    i = 0;
  }
  WriteText(rest);
}

void put_row(int row, int width, std::string_view sjis, int flags, int colour) {
  put_cells(row, 1, width, sjis);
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
