// The cyan box that the drive and mask entries ask in.
//
//   void OpenEntryBox(const EntryBox& box, std::string_view label, SaveArea& under);
//   void CloseEntryBox(const EntryBox& box, const SaveArea& under);
//
// The box's inside is `inner_rows` rows of `inner_width` cells from (row, column), the frame
// around it; the label is written at (row, column). The screen under the box is kept one column
// wider on each side and given back by CloseEntryBox.
#pragma once

#include <string_view>

#include "ui/screen.h"

namespace quon {

struct EntryBox {
  int row;
  int column;
  int inner_width;
  int inner_rows;
};

void OpenEntryBox(const EntryBox& box, std::string_view label, SaveArea& under);
void CloseEntryBox(const EntryBox& box, const SaveArea& under);

}  // namespace quon
