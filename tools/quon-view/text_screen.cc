/*
 * Draws a text as a title row, a body of lines and a bottom row of keys or a message, and moves
 * the view over it. scroll_text() keeps the view within the text, and draw_text() starts from the
 * line and cell it left; both get the body's height from text_rows(), so they agree on what a page
 * is. draw_reading() needs no pages and draws the same frame around a blank body.
 */
#include "tools/quon-view/text_screen.h"

#include <algorithm>
#include <cstdio>

#include "base/sjis.h"
#include "tools/quon-view/grid_writing.h"
#include "ui/screen.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

namespace quon {

namespace {

const char* coding_name(const TextPages& pages) {
  if (pages.each_line) return "Shift-JIS";  // an SLG text; its names each in their own coding
  switch (pages.coding) {
    case TextCoding::kUtf8:
      return "UTF-8";
    case TextCoding::kLatin1:
      return "Latin-1";
    case TextCoding::kShiftJis:
      break;
  }
  return "Shift-JIS";
}

std::string title_line(const TextScreen& screen, int rows) {
  const TextPages& pages = *screen.pages;
  size_t count = pages.line_count();
  // For an empty text both numbers come to 0, not 1 and 0.
  size_t first = std::min(screen.view.first_line + 1, count);
  size_t last = std::min(screen.view.first_line + static_cast<size_t>(rows), count);
  char lines[96];
  std::snprintf(lines, sizeof lines, "  %s  lines %zu-%zu of %zu", coding_name(pages), first, last,
                count);
  return " " + screen.name + lines;
}

}  // namespace

int text_rows(int rows) {
  return std::max(1, rows - 2);
}

void scroll_text(const TextPages& pages, int rows, int columns, long lines, int cells,
                 TextView& view) {
  long count = static_cast<long>(pages.line_count());
  // 100 lines on a screen of 24 rows stop at 78, which keeps the last page full; a text shorter
  // than a page stays at 0.
  long last_first = std::max(0L, count - text_rows(rows));
  view.first_line =
      static_cast<size_t>(std::clamp(static_cast<long>(view.first_line) + lines, 0L, last_first));
  view.first_cell = std::clamp(view.first_cell + cells, 0, std::max(0, pages.widest - columns));
}

void draw_text(const TextScreen& screen) {
  const ScreenGrid& grid = the_screen().grid;
  int rows = text_rows(grid.rows);
  put_row(1, grid.columns, title_line(screen, rows), kReverseBit, kCyan);
  const TextPages& pages = *screen.pages;
  // Counted from the line's start, so cells scrolled off to the left are included.
  size_t cells = static_cast<size_t>(screen.view.first_cell + grid.columns);
  uint64_t start = line_start(pages, screen.view.first_line);
  for (int r = 0; r < rows; ++r) {
    size_t line = screen.view.first_line + static_cast<size_t>(r);
    // Each call moves start on to the next line, so only the first is sought from its mark.
    std::string shown = line < pages.line_count() ? shown_line_at(pages, start, cells, start) : "";
    put_cells(2 + r, 1, grid.columns, shown, screen.view.first_cell);
  }
  put_keys_or_message(grid.rows, grid.columns, screen.keys, screen.message);
  SetCursor(false);
}

void draw_reading(const std::string& name, const std::string& message) {
  const ScreenGrid& grid = the_screen().grid;
  put_row(1, grid.columns, " " + name, kReverseBit, kCyan);
  for (int row = 2; row < grid.rows; ++row) put_row(row, grid.columns, "", 0, kWhite);
  put_keys_or_message(grid.rows, grid.columns, "", message);
  SetCursor(false);
}

}  // namespace quon
