// A full screen under a pop-up that shows any cell the pop-up fails to give back: row r holds 80
// times the letter 'a' + r, all in green.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/grid_text.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

namespace quon {

// Fills the screen and returns the grid as it then is.
inline ScreenGrid fill_lettered_screen() {
  for (int r = 1; r <= kScreenRows; ++r) {
    MoveCursor(r, 1);
    WriteText(std::string(kScreenColumns, static_cast<char>('a' + r)));
  }
  FillAttributes(1, 1, kScreenColumns, kScreenRows, 0, kGreen);
  return the_screen().grid;
}

// The letters are back and every attribute is as in `before`.
inline void expect_lettered_screen(const ScreenGrid& before) {
  for (int r = 1; r <= kScreenRows; ++r) {
    EXPECT_EQ(grid_text(r), std::string(kScreenColumns, static_cast<char>('a' + r))) << r;
  }
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      EXPECT_EQ(attribute_at(r, c), before.at(r, c).attribute) << r << "," << c;
    }
  }
}

}  // namespace quon
