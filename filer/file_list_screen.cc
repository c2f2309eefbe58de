/*
 * Paints the list window and gives access to its lines, which are slices of equal length in
 * state.list_text. A line's row is its distance from screen.top plus kFirstRow. A move first
 * changes top, bottom and cursor, then either scrolls and writes one line or redraws the page.
 */
#include "filer/file_list_screen.h"

#include <algorithm>

#include "filer/list_window.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

namespace quon {

namespace {

constexpr int kFirstRow = 3;  // the window's first inner row
constexpr int kLastRow = kFirstRow + kListPageLines - 1;

void write_line(const AppState& state, int row, int line) {
  MoveCursor(row, 3);
  WriteText(list_line(state, line));
}

}  // namespace

std::string_view list_line(const AppState& state, int line) {
  size_t start = static_cast<size_t>(line - 1) * kListingLineLength;
  if (line < 1 || start >= state.list_text.size()) return {};
  return std::string_view(state.list_text).substr(start, kListingLineLength);
}

void set_listing_line(AppState& state, int line, std::string_view text) {
  size_t start = static_cast<size_t>(line - 1) * kListingLineLength;
  if (state.list_text.size() < start + kListingLineLength) {
    state.list_text.resize(start + kListingLineLength, ' ');
  }
  std::string padded(text.substr(0, kListingLineLength));
  // Padding to the full length keeps the lines after it at their offsets.
  padded.resize(kListingLineLength, ' ');
  state.list_text.replace(start, kListingLineLength, padded);
}

void draw_page(const AppState& state, const FileListScreen& screen) {
  for (int line = screen.top; line <= screen.bottom; ++line) {
    int row = line - screen.top + kFirstRow;
    write_line(state, row, line);
    FillAttributes(row, 2, 39, 1, screen.entry_marks[line], line_colour(screen, line));
  }
  int shown = screen.bottom - screen.top + 1;
  if (shown < kListPageLines) {
    // Only with top = 1: the rows below the last line keep their characters but are not shown.
    FillAttributes(screen.bottom + kFirstRow, 2, 39, kListPageLines - screen.bottom, 1, kWhite);
  }
}

void show_cursor(const FileListScreen& screen) {
  int row = screen.cursor - screen.top + kFirstRow;
  if (screen.entry_marks[screen.cursor] != 0) {
    FillAttributes(row, 2, 39, 1, 4, kYellow);
  } else {
    FillAttributes(row, 2, 38, 1, 8, line_colour(screen, screen.cursor));
  }
}

// Finds the row from the present cursor and top, so it must run before either changes; otherwise
// the bar stays on the old row.
void hide_cursor(const FileListScreen& screen) {
  int row = screen.cursor - screen.top + kFirstRow;
  FillAttributes(row, 2, 39, 1, screen.entry_marks[screen.cursor],
                 line_colour(screen, screen.cursor));
}

void move_up(const AppState& state, FileListScreen& screen) {
  if (step_window_up(screen)) {
    ScrollRect(2, 40, kFirstRow, kLastRow, 2);
    // The other rows were shifted on the grid, so only the line that top now names is missing.
    write_line(state, kFirstRow, screen.top);
  }
}

void move_down(const AppState& state, FileListScreen& screen) {
  if (step_window_down(screen)) {
    ScrollRect(2, 40, kFirstRow, kLastRow, 1);
    write_line(state, kLastRow, screen.bottom);
  }
}

void page_back(const AppState& state, FileListScreen& screen) {
  if (page_window_back(screen, kListPageLines)) draw_page(state, screen);
}

void page_forward(const AppState& state, FileListScreen& screen) {
  if (page_window_forward(screen, kListPageLines)) draw_page(state, screen);
}

}  // namespace quon
