// A text cut into the lines the text view shows: the line ends (CR LF or LF) hidden, a DOS
// end-of-file mark (a last line of Ctrl-Z alone) left out, tabs set every eight cells, and UTF-8
// texts turned into the grid's Shift-JIS.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/quon-view/shown_text.h"

namespace quon {

struct TextPages {
  std::string text;                 // the bytes as the file has them
  std::vector<size_t> line_starts;  // where each line begins in `text` (its end: the next start)
  size_t end = 0;                   // where the last line ends (before an end-of-file mark)
  TextCoding coding = TextCoding::kShiftJis;
  int widest = 0;  // cells of the widest line, tabs counted as eight

  size_t line_count() const { return line_starts.size(); }
};

TextPages cut_into_lines(std::string text);

// A line as the grid shows it, in Shift-JIS with its tabs set.
std::string shown_line(const TextPages& pages, size_t line);

}  // namespace quon
