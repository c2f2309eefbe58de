/*
 * Fills, frames, saves, restores and scrolls rectangles directly in the cells of
 * the_screen().grid, with rows and columns counted from 1. Rectangles may hang over the edges: the
 * two fills clip through for_each_cell, while DrawFrame and the save pair test cells with on_grid.
 * FillCharacters and DrawFrame call repair_left before writing a row and repair_right after it.
 * Saving, restoring and scrolling move code, attribute and half marker together and repair
 * nothing.
 */
#include "ui/screen_grid.h"

#include <algorithm>

namespace quon {

namespace {

ScreenGrid& grid() {
  return the_screen().grid;
}

bool on_grid(int row, int column) {
  return row >= 1 && row <= grid().rows && column >= 1 && column <= grid().columns;
}

// Also resets the half marker, so the repairs must deal with the other half of a character cut
// this way. The attribute stays.
void set_code(TextCell& cell, int code) {
  cell.code = static_cast<uint16_t>(code & 0xFF);
  cell.half = kWholeCell;
}

// Before a run of written cells starts at `first`: a double-byte character whose right half the
// run overwrites loses its left half too, so no half character is left standing.
void repair_left(int row, int first) {
  // Has to run before the write: set_code would reset the marker tested below. Column 1 has no
  // left neighbour to blank.
  if (!on_grid(row, first) || first == 1) return;
  if (grid().at(row, first).half == kRightHalf) set_code(grid().at(row, first - 1), ' ');
}

// After a run that ended just before `after`: a right half whose left half was overwritten goes.
void repair_right(int row, int after) {
  if (!on_grid(row, after)) return;
  if (grid().at(row, after).half == kRightHalf) set_code(grid().at(row, after), ' ');
}

// Visits the cells of a rectangle that lie on the grid.
template <typename Visit>
void for_each_cell(int row, int column, int width, int height, Visit visit) {
  // A rectangle wholly off the grid, or of size zero, ends with last below first, so nothing is
  // visited.
  int first_row = std::max(row, 1), last_row = std::min(row + height - 1, grid().rows);
  int first_column = std::max(column, 1);
  int last_column = std::min(column + width - 1, grid().columns);
  for (int r = first_row; r <= last_row; ++r) {
    for (int c = first_column; c <= last_column; ++c) visit(r, c);
  }
}

}  // namespace

void FillAttributes(int row, int column, int width, int height, int flags, int colour) {
  // Colour 5 with flags 4: 160 + 1 = 161, XOR 4 gives 165. Colour 13 gives 416, cut to 160, the
  // same as colour 5.
  uint8_t attribute = static_cast<uint8_t>((((colour * 32) & 0xFF) + 1) ^ (flags & 0xFF));
  for_each_cell(row, column, width, height,
                [&](int r, int c) { grid().at(r, c).attribute = attribute; });
}

void FillCharacters(int row, int column, int width, int height, int code) {
  // Without this the repairs would still run and could blank half a character although nothing is
  // written.
  if (width <= 0) return;
  for (int r = row; r < row + height; ++r) {
    if (r < 1 || r > grid().rows) continue;
    repair_left(r, column);
    for_each_cell(r, column, width, 1, [&](int rr, int c) { set_code(grid().at(rr, c), code); });
    repair_right(r, column + width);
  }
}

void DrawFrame(int transparent, int row, int column, int inner_width, int inner_height,
               int top_left, int top_right, int bottom_left, int bottom_right, int horizontal,
               int vertical) {
  int last_column = column + inner_width + 1;
  auto put = [](int r, int c, int code) {
    if (on_grid(r, c)) set_code(grid().at(r, c), code);
  };
  auto edge_row = [&](int r, int left, int right) {
    repair_left(r, column);
    put(r, column, left);
    for (int c = column + 1; c < last_column; ++c) put(r, c, horizontal);
    put(r, last_column, right);
    repair_right(r, last_column + 1);
  };
  edge_row(row, top_left, top_right);
  for (int r = row + 1; r <= row + inner_height; ++r) {
    repair_left(r, column);
    put(r, column, vertical);
    if (transparent == 0) {
      for (int c = column + 1; c < last_column; ++c) put(r, c, ' ');
    }
    put(r, last_column, vertical);
    repair_right(r, last_column + 1);
  }
  edge_row(row + inner_height + 1, bottom_left, bottom_right);
}

void SaveRect(int row, int column, int width, int height, SaveArea& area) {
  size_t cells = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
  // Cells off the grid keep these zeros but still advance i, so RestoreRect with the same
  // rectangle finds each cell at the same index.
  area.assign(2 * cells, 0);
  size_t i = 0;
  for (int r = row; r < row + height; ++r) {
    for (int c = column; c < column + width; ++c, ++i) {
      if (!on_grid(r, c)) continue;
      const TextCell& cell = grid().at(r, c);
      area[i] = static_cast<uint16_t>(cell.attribute | cell.half << 8);
      area[cells + i] = cell.code;
    }
  }
}

void RestoreRect(int row, int column, int width, int height, const SaveArea& area) {
  size_t cells = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
  if (area.size() < 2 * cells) return;
  size_t i = 0;
  for (int r = row; r < row + height; ++r) {
    for (int c = column; c < column + width; ++c, ++i) {
      if (!on_grid(r, c)) continue;
      TextCell& cell = grid().at(r, c);
      cell.attribute = static_cast<uint8_t>(area[i] & 0xFF);
      cell.half = static_cast<uint8_t>(area[i] >> 8);
      cell.code = area[cells + i];
    }
  }
}

void ScrollRect(int left, int right, int top, int bottom, int direction) {
  left = std::max(left, 1);
  right = std::min(right, grid().columns);
  top = std::max(top, 1);
  bottom = std::min(bottom, grid().rows);
  if (right < left || bottom <= top) return;
  auto move_row = [&](int to, int from) {
    // Copies through pointers, so a row's cells must be contiguous.
    std::copy(&grid().at(from, left), &grid().at(from, right) + 1, &grid().at(to, left));
  };
  int freed;
  if (direction == 1) {
    // Top down, so each row is read before it is overwritten; the other order would repeat the
    // bottom row. Moving down needs the reverse.
    for (int r = top; r < bottom; ++r) move_row(r, r + 1);
    freed = bottom;
  } else if (direction == 2) {
    for (int r = bottom; r > top; --r) move_row(r, r - 1);
    freed = top;
  } else {
    return;
  }
  std::fill(&grid().at(freed, left), &grid().at(freed, right) + 1, TextCell{});
}

}  // namespace quon
