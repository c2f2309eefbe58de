/*
 * Holds the program's one screen, created on the first call of the_screen(), and the functions
 * that reset it, resize it or pass calls on to its host hooks.
 */
#include "ui/screen.h"

#include <algorithm>

namespace quon {

Screen& the_screen() {
  static Screen screen;
  return screen;
}

void ResetScreen() {
  Screen& screen = the_screen();
  // Taken out first, because a fresh Screen has null hooks.
  ScreenHost host = screen.host;
  screen = Screen{};
  screen.host = host;
}

void ResizeScreen(int rows, int columns) {
  Screen& screen = the_screen();
  screen.grid.rows = std::max(rows, 1);
  screen.grid.columns = std::max(columns, 1);
  // Needs the new row and column counts set above; the old contents are dropped.
  screen.grid.cells.assign(static_cast<size_t>(screen.grid.rows) * screen.grid.columns, TextCell{});
  TextState& text = screen.text;
  text.scroll_top = 1;
  text.scroll_bottom = screen.grid.rows;
  text.cursor_row = std::min(text.cursor_row, screen.grid.rows);
  text.cursor_column = std::min(text.cursor_column, screen.grid.columns);
}

void SuspendScreenHost() {
  if (the_screen().host.suspend != nullptr) the_screen().host.suspend();
}

void ResumeScreenHost() {
  if (the_screen().host.resume != nullptr) the_screen().host.resume();
}

void ReleaseScreenHost() {
  if (the_screen().host.release != nullptr) the_screen().host.release();
}

}  // namespace quon
