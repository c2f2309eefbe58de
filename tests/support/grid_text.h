// Reading the grid back in tests.
#pragma once

#include <string>

#include "ui/screen.h"

namespace quon {

// The Shift-JIS bytes shown in a row's columns first..last (the last column of the grid when
// last is 0): a double-byte character gives its two bytes at its left half; a half whose other
// half is missing gives "#".
inline std::string grid_text(int row, int first = 1, int last = 0) {
  const int columns = the_screen().grid.columns;
  if (last == 0) last = columns;
  std::string text;
  for (int c = first; c <= last; ++c) {
    const TextCell& cell = the_screen().grid.at(row, c);
    if (cell.half == kLeftHalf) {
      const TextCell* right = c < columns ? &the_screen().grid.at(row, c + 1) : nullptr;
      if (right == nullptr || right->half != kRightHalf || right->code != cell.code) {
        text += '#';
      } else {
        text += static_cast<char>(cell.code >> 8);
        text += static_cast<char>(cell.code & 0xFF);
      }
    } else if (cell.half == kRightHalf) {
      const TextCell* left = c > 1 ? &the_screen().grid.at(row, c - 1) : nullptr;
      bool whole = left != nullptr && left->half == kLeftHalf && left->code == cell.code;
      if (!whole) text += '#';
    } else {
      text += static_cast<char>(cell.code & 0xFF);
    }
  }
  return text;
}

inline uint8_t attribute_at(int row, int column) {
  return the_screen().grid.at(row, column).attribute;
}

}  // namespace quon
