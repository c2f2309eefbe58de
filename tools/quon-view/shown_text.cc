#include "tools/quon-view/shown_text.h"

#include <algorithm>

#include "base/sjis.h"

namespace quon {

namespace {

// Cells of the character at text[i], as WriteText lays it out: a lead byte and the byte after it
// are one double-byte character.
size_t character_length(std::string_view text, size_t i) {
  return is_text_lead_byte(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

}  // namespace

void Utf8Check::feed(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size() && valid_; ++i) {
    uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (needed_ > 0) {
      if (b < lowest_ || b > highest_) valid_ = false;
      --needed_;
      lowest_ = 0x80;
      highest_ = 0xBF;
      continue;
    }
    if (b < 0x80) continue;
    beyond_ascii_ = true;
    // Lead bytes, with the ranges that keep out overlong forms, surrogates and codes past
    // U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF) {
      needed_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      needed_ = 2;
      if (b == 0xE0) lowest_ = 0xA0;
      if (b == 0xED) highest_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      needed_ = 3;
      if (b == 0xF0) lowest_ = 0x90;
      if (b == 0xF4) highest_ = 0x8F;
    } else {
      valid_ = false;
    }
  }
}

TextCoding coding_of(std::string_view bytes) {
  Utf8Check check;
  check.feed(bytes);
  return check.coding();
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
