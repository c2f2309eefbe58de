/*
 * Cuts a text into lines once and hands them out one at a time, ready for the grid. cut_into_lines
 * keeps the bytes as they are and records where lines start; shown_line converts a line and sets
 * its tabs only when asked.
 */
#include "tools/quon-view/text_pages.h"

#include <algorithm>
#include <cstring>

#include "base/sjis.h"

namespace quon {

namespace {

constexpr int kTabWidth = 8;

// Tabs to blanks up to the next tab stop, stepping over double-byte characters whole.
std::string with_tabs_set(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size());
  for (size_t i = 0; i < sjis.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(sjis[i]);
    if (b == '\t') {
      // The length of `out` serves as the column, as a Shift-JIS character has as many bytes as
      // cells. After 14 cells a tab adds 8 - 6 = 2 blanks; at a tab stop it adds 8.
      out.append(static_cast<size_t>(kTabWidth - static_cast<int>(out.size()) % kTabWidth), ' ');
    } else if (is_text_lead_byte(b) && i + 1 < sjis.size()) {
      out.append(sjis, i, 2);
      ++i;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

// The bytes of a line without its line end.
std::string_view raw_line(const TextPages& pages, size_t line) {
  size_t start = pages.line_starts[line];
  size_t end = line + 1 < pages.line_count() ? pages.line_starts[line + 1] : pages.end;
  // The tests against `start` keep an empty line from losing bytes of the one before.
  if (end > start && pages.text[end - 1] == '\n') --end;
  if (end > start && pages.text[end - 1] == '\r') --end;
  return std::string_view(pages.text).substr(start, end - start);
}

}  // namespace

TextPages cut_into_lines(std::string text) {
  TextPages pages;
  pages.text = std::move(text);
  pages.coding = coding_of(pages.text);
  pages.end = pages.text.size();
  const char* data = pages.text.data();
  // A final LF opens no further line, and an empty text has none.
  for (size_t start = 0; start < pages.end;) {
    const void* found = std::memchr(data + start, '\n', pages.end - start);
    size_t next = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - data) + 1
                                   : pages.end;
    pages.line_starts.push_back(start);
    start = next;
  }
  size_t lines = pages.line_count();
  if (lines > 0 && pages.end - pages.line_starts[lines - 1] == 1 &&
      data[pages.line_starts[lines - 1]] == '\x1A') {
    pages.end = pages.line_starts[lines - 1];
    pages.line_starts.pop_back();
  }
  for (size_t line = 0; line < pages.line_count(); ++line) {
    int cells = 0;
    for (char c : raw_line(pages, line)) cells += c == '\t' ? kTabWidth : 1;
    pages.widest = std::max(pages.widest, cells);
  }
  return pages;
}

std::string shown_line(const TextPages& pages, size_t line) {
  if (line >= pages.line_count()) return {};
  // Conversion comes first, because tab stops are reckoned in Shift-JIS bytes.
  return with_tabs_set(in_shift_jis(raw_line(pages, line), pages.coding));
}

}  // namespace quon
