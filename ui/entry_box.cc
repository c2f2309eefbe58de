/*
 * Draws and removes a framed box, saving what lies beneath it; closing needs the same box values
 * as opening, since both compute the rectangle from them.
 */
#include "ui/entry_box.h"

#include "ui/screen_grid.h"
#include "ui/text_output.h"

namespace quon {

void OpenEntryBox(const EntryBox& box, std::string_view label, SaveArea& under) {
  SaveRect(box.row - 1, box.column - 2, box.inner_width + 4, box.inner_rows + 2, under);
  DrawFrame(0, box.row - 1, box.column - 1, box.inner_width, box.inner_rows, kFrameTopLeft,
            kFrameTopRight, kFrameBottomLeft, kFrameBottomRight, kFrameHorizontal, kFrameVertical);
  MoveCursor(box.row, box.column);
  WriteText(label);
  // Colours the frame and inside only: for an inner size of 19 by 3, 21 by 5 cells.
  FillAttributes(box.row - 1, box.column - 1, box.inner_width + 2, box.inner_rows + 2, 0, kCyan);
}

void CloseEntryBox(const EntryBox& box, const SaveArea& under) {
  RestoreRect(box.row - 1, box.column - 2, box.inner_width + 4, box.inner_rows + 2, under);
}

}  // namespace quon
