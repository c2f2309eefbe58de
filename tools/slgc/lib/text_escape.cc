/*
 * Writes text bytes as the escaped content of a quoted text and reads a quoted text back into
 * bytes. For writing, text_piece_end chooses where a piece ends within a budget and append_escaped
 * writes that range; both ask the same helpers, so the size counted is the size written. Reading
 * pairs double-byte characters by the same test.
 */
#include "text_escape.h"

#include <cctype>

namespace slg {
namespace {

const char kHex[] = "0123456789ABCDEF";

// Length of the character at text[i]: 2 for a lead byte followed by a second byte, else 1.
size_t character_length(std::string_view text, size_t i) {
  uint8_t b = static_cast<uint8_t>(text[i]);
  if (is_sjis_lead(b) && i + 1 < text.size() && is_sjis_trail(static_cast<uint8_t>(text[i + 1])))
    return 2;
  return 1;
}

bool single_byte_needs_escape(uint8_t b) {
  if (b < 0x20 || b == 0x7F) return true;
  if (b == '"' || b == '\\' || b == ':' || b == '|' || b == '@') return true;
  // Bytes some readers take for lead bytes although they begin no character; a lone lead byte.
  return b == 0x80 || b == 0xA0 || b >= 0xFD || is_sjis_lead(b);
}

bool starts_with_beat(std::string_view text, size_t i) {
  static const char kBeat[] = "beat";
  if (i + 4 > text.size()) return false;
  for (size_t k = 0; k < 4; ++k) {
    char c = text[i + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != kBeat[k]) return false;
  }
  return true;
}

// A double-byte character is kept as it is unless its second byte "@" would begin "@beat".
bool character_needs_escape(std::string_view text, size_t i, size_t length) {
  if (length == 1) return single_byte_needs_escape(static_cast<uint8_t>(text[i]));
  // Both bytes are then escaped, so a pair ending in "@" before "Beat" takes 8 output bytes
  // instead of 2.
  return text[i + 1] == '@' && starts_with_beat(text, i + 2);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The budget counts output bytes, without quotes. The first character is taken even when it
// exceeds the budget, so a caller looping over pieces always advances; at the end of the text
// `start` comes back.
size_t text_piece_end(std::string_view text, size_t start, size_t budget) {
  size_t i = start;
  size_t used = 0;
  while (i < text.size()) {
    size_t length = character_length(text, i);
    size_t cost = character_needs_escape(text, i, length) ? 4 * length : length;
    if (used + cost > budget && i > start) break;
    used += cost;
    i += length;
  }
  return i;
}

// `start` and `end` must fall on character boundaries, as text_piece_end returns them: an `end`
// inside a pair would still write both bytes.
void append_escaped(std::string_view text, size_t start, size_t end, std::string* out) {
  size_t i = start;
  while (i < end) {
    size_t length = character_length(text, i);
    if (character_needs_escape(text, i, length)) {
      for (size_t k = 0; k < length; ++k) {
        uint8_t b = static_cast<uint8_t>(text[i + k]);
        out->push_back('\\');
        out->push_back('x');
        out->push_back(kHex[b >> 4]);
        out->push_back(kHex[b & 15]);
      }
    } else {
      out->append(text, i, length);
    }
    i += length;
  }
}

// `*position` must be at the opening quote. It moves past the closing one only on success; after a
// failure `bytes` may hold part of the text.
bool read_quoted(std::string_view line, size_t* position, std::vector<uint8_t>* bytes,
                 std::string* error) {
  size_t i = *position + 1;  // after the opening quote
  while (i < line.size()) {
    uint8_t b = static_cast<uint8_t>(line[i]);
    // Pairs go first because a second byte can be 0x5C, which would otherwise be read as a
    // backslash.
    if (is_sjis_lead(b) && i + 1 < line.size() &&
        is_sjis_trail(static_cast<uint8_t>(line[i + 1]))) {
      bytes->push_back(b);
      bytes->push_back(static_cast<uint8_t>(line[i + 1]));
      i += 2;
      continue;
    }
    if (b == '"') {
      *position = i + 1;
      return true;
    }
    if (b != '\\') {
      bytes->push_back(b);
      ++i;
      continue;
    }
    if (i + 1 >= line.size()) break;
    char c = line[i + 1];
    if (c == '\\' || c == '"') {
      bytes->push_back(static_cast<uint8_t>(c));
      i += 2;
    } else if ((c == 'x' || c == 'X') && i + 3 < line.size() && hex_value(line[i + 2]) >= 0 &&
               hex_value(line[i + 3]) >= 0) {
      // "\x4A" gives 4 * 16 + 10 = 74.
      bytes->push_back(static_cast<uint8_t>(hex_value(line[i + 2]) * 16 + hex_value(line[i + 3])));
      i += 4;
    } else {
      *error = "unknown escape in a text (use \\xHH, \\\\ or \\\")";
      return false;
    }
  }
  *error = "text without its closing quote";
  return false;
}

}  // namespace slg
