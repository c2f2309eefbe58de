// The text view on the grid: a title row, the lines of the text, and a row of keys or a message.
#pragma once

#include <cstddef>
#include <string>

#include "tools/quon-view/text_pages.h"

namespace quon {

struct TextView {
  size_t first_line = 0;  // the line in the first text row (from 0)
  int first_cell = 0;     // the cell of the lines in the first column (from 0)
};

struct TextScreen {
  const TextPages* pages = nullptr;
  std::string name;  // what is shown, in Shift-JIS: the file's name, or what the text is of
  std::string keys;  // the row of keys, in Shift-JIS
  TextView view;
  std::string message;  // Shift-JIS; the keys are shown while it is empty
};

void draw_text(const TextScreen& screen);

// The screen while a file is read: its name (Shift-JIS) on the title row, the message on the last.
void draw_reading(const std::string& name, const std::string& message);

// The rows the grid has for the text's lines.
int text_rows(int rows);

// Moves the view by lines and cells, kept inside the text.
void scroll_text(const TextPages& pages, int rows, int columns, long lines, int cells,
                 TextView& view);

}  // namespace quon
