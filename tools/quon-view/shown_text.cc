/*
 * Brings text of either coding into Shift-JIS and fits it to rows of the grid. one_line_of chains
 * the guess, the conversion and the blanking of control bytes. one_line and fitted_cells expect
 * Shift-JIS already and step by whole characters, so a second byte is never judged alone.
 */
#include "tools/quon-view/shown_text.h"

#include <algorithm>

#include "base/sjis.h"
#include "tools/slgc/lib/text_encoding.h"

namespace quon {

namespace {

// Cells of the character at text[i], as WriteText lays it out: a lead byte and the byte after it
// are one double-byte character.
size_t character_length(std::string_view text, size_t i) {
  // A lead byte that ends the text counts as one cell, which keeps callers from stepping past the
  // end.
  return is_text_lead_byte(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

}  // namespace

TextCoding coding_of(std::string_view bytes) {
  bool beyond_ascii = false;
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t length = slg::utf8_character_length(bytes.substr(i));
    // One malformed sequence decides for the whole text, even after valid ones.
    if (length == 0) return TextCoding::kShiftJis;
    beyond_ascii = true;
    i += length;
  }
  return beyond_ascii ? TextCoding::kUtf8 : TextCoding::kShiftJis;
}

std::string in_shift_jis(std::string_view bytes, TextCoding coding) {
  return coding == TextCoding::kUtf8 ? sjis(bytes) : std::string(bytes);
}

std::string one_line(std::string_view sjis) {
  std::string line(sjis);
  for (size_t i = 0; i < line.size(); i += character_length(line, i)) {
    uint8_t b = static_cast<uint8_t>(line[i]);
    if (b < 0x20 || b == 0x7F) line[i] = ' ';
  }
  return line;
}

std::string one_line_of(std::string_view text) {
  return one_line(in_shift_jis(text, coding_of(text)));
}

// With width 3 and skip 1, two double-byte characters give one blank for the visible half of the
// first, then the second whole.
std::string fitted_cells(std::string_view sjis, int width, int skip) {
  std::string out;
  int cell = 0;
  for (size_t i = 0; i < sjis.size() && cell < skip + width;) {
    size_t length = character_length(sjis, i);
    int end = cell + static_cast<int>(length);
    if (cell >= skip && end <= skip + width) {
      out.append(sjis, i, length);
    } else if (end > skip) {
      out.append(static_cast<size_t>(std::min(end, skip + width) - std::max(cell, skip)), ' ');
    }
    cell = end;
    i += length;
  }
  out.resize(static_cast<size_t>(width), ' ');
  return out;
}

}  // namespace quon
