// Rectangle operations on the cell grid. They work in place, touch only the cells they name and
// allocate nothing (SaveRect sizes the caller's area once). A rectangle is its top-left cell, a
// width and a height; parts outside the grid are left out.
#pragma once

#include <string_view>

#include "ui/screen.h"

namespace quon {

// Box-drawing codes of the machine's character set.
enum FrameCode : uint8_t {
  kFrameTeeLeft = 0x92,   // ┤
  kFrameTeeRight = 0x93,  // ├
  kFrameHorizontal = 0x95,
  kFrameVertical = 0x96,
  kFrameTopLeft = 0x9C,  // rounded corners
  kFrameTopRight = 0x9D,
  kFrameBottomLeft = 0x9E,
  kFrameBottomRight = 0x9F,
};

// Sets every attribute of the rectangle to ((colour mod 8) x 32 + 1) XOR (flags mod 256).
void FillAttributes(int row, int column, int width, int height, int flags, int colour);

// Sets every code of the rectangle, attributes untouched; repairs double-byte characters cut at
// both sides of every row.
void FillCharacters(int row, int column, int width, int height, int code);

// A frame of (inner width + 2) x (inner height + 2) cells at (row, column). An opaque frame
// (transparent 0) blanks its interior; a transparent one leaves the interior untouched.
void DrawFrame(int transparent, int row, int column, int inner_width, int inner_height,
               int top_left, int top_right, int bottom_left, int bottom_right, int horizontal,
               int vertical);

// Copies the rectangle into `area` (attributes first, then codes) and back, cell for cell.
void SaveRect(int row, int column, int width, int height, SaveArea& area);
void RestoreRect(int row, int column, int width, int height, const SaveArea& area);

// Moves the cells of columns left..right, rows top..bottom one row up (direction 1) or down
// (direction 2); the row that comes free becomes blanks in white.
void ScrollRect(int left, int right, int top, int bottom, int direction);

}  // namespace quon
