// Writing the viewer's rows on the grid: characters first, then their colours, as every screen of
// quon draws.
#pragma once

#include <string_view>

namespace quon {

// Writes exactly `width` cells of a grid text (shown_text.h) at (row, column), from the text's cell
// `skip` on (fitted_cells), in plain white: its Shift-JIS as it is, a character that Shift-JIS
// lacks as a Unicode cell. Plain white is FillAttributes(..., 0, kWhite): a white row needs no
// colouring after it.
void put_cells(int row, int column, int width, std::string_view text, int skip = 0);

// Writes a whole row: the text in `width` cells from column 1, and the row's colour.
void put_row(int row, int width, std::string_view sjis, int flags, int colour);

// The last row of a screen: its keys in cyan, or while there is a message (Shift-JIS) the message
// in yellow instead.
void put_keys_or_message(int row, int width, std::string_view keys, std::string_view message);

}  // namespace quon
