#include "tools/quon-view/text_pages.h"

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

}  // namespace

TextPages cut_into_lines(std::string text) {
  TextPages pages;
  pages.text = std::move(text);
  pages.coding = coding_of(pages.text);
  const char* data = pages.text.data();
  size_t size = pages.text.size();
  size_t start = 0;
  while (start < size) {
    const void* found = std::memchr(data + start, '\n', size - start);
    size_t end =
        found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - data) : size;
    size_t next = found != nullptr ? end + 1 : size;
    if (end > start && data[end - 1] == '\r') --end;
    pages.line_starts.push_back(start);
    pages.line_ends.push_back(end);
    int cells = 0;
    for (size_t i = start; i < end; ++i) cells += data[i] == '\t' ? kTabWidth : 1;
    if (cells > pages.widest) pages.widest = cells;
    start = next;
  }
  size_t lines = pages.line_count();
  if (lines > 0 && pages.line_ends[lines - 1] - pages.line_starts[lines - 1] == 1 &&
      data[pages.line_starts[lines - 1]] == '\x1A') {
    pages.line_starts.pop_back();
    pages.line_ends.pop_back();
  }
  return pages;
}

std::string shown_line(const TextPages& pages, size_t line) {
  if (line >= pages.line_count()) return {};
  std::string_view raw(pages.text.data() + pages.line_starts[line],
                       pages.line_ends[line] - pages.line_starts[line]);
  return with_tabs_set(in_shift_jis(raw, pages.coding));
}

}  // namespace quon
