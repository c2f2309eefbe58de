/*
 * Writes the bytes of a MIDI text as the inside of a quoted SLG text, and reads such a text back
 * to the same bytes when the encoding is the same. For writing, written_form decides the shape of
 * each character; text_stretch_end adds up the costs to find how much fits, and append_escaped
 * then writes that stretch. Since both ask the same function, the measured and the written length
 * agree. read_quoted accepts more than the writer produces, such as a bare ":" or lower-case hex
 * digits.
 */
#include "libs/slg/text_escape.h"

#include <cctype>

#include "libs/output/escaped_name.h"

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

// A quote would end the text and a backslash would begin an escape. A lead byte gets here only
// when no second byte follows it, since character_length takes a full pair as one character.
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
  // The second byte of 83 40 is the code of "@", so with "beat" after it, in either case, both
  // bytes are escaped.
  return text[i + 1] == '@' && starts_with_beat(text, i + 2);
}

// How one character of a text is written: as escapes, in its UTF-8 form, or as its own bytes.
struct WrittenForm {
  size_t length = 1;      // bytes of the text it takes
  bool escaped = false;   // each of them as \xHH
  std::string_view utf8;  // else this, when not empty, else the bytes themselves
  // Must match what append_escaped writes: an escaped pair costs 8, a plain pair 2, and a
  // half-width katakana in UTF-8 3.
  size_t cost() const { return escaped ? 4 * length : utf8.empty() ? length : utf8.size(); }
};

WrittenForm written_form(std::string_view text, size_t i, TextEncoding encoding) {
  WrittenForm form;
  form.length = character_length(text, i);
  uint8_t b = static_cast<uint8_t>(text[i]);
  if (encoding == TextEncoding::kShiftJis) {
    form.escaped = character_needs_escape(text, i, form.length);
  } else if (form.length == 2) {
    // No test for "@beat" is needed here, as the UTF-8 form of a double-byte character holds no
    // "@" byte. A code without a form that reads back exactly is escaped, which keeps its bytes.
    form.utf8 = utf8_of_sjis(static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(text[i + 1])));
    form.escaped = form.utf8.empty();
  } else if (single_byte_needs_escape(b)) {
    form.escaped = true;
  } else if (b >= 0x80) {  // half-width katakana
    form.utf8 = utf8_of_sjis(b);
    form.escaped = form.utf8.empty();
  }
  return form;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

size_t text_stretch_end(std::string_view text, size_t start, size_t budget, TextEncoding encoding) {
  size_t i = start;
  size_t used = 0;
  while (i < text.size()) {
    WrittenForm form = written_form(text, i, encoding);
    // The first character is taken even when it exceeds the budget, so a caller that goes on from
    // the result always advances. With budget 5, the text ab"c stops at 2: the quote costs 4 and
    // would make 6.
    if (used + form.cost() > budget && i > start) break;
    used += form.cost();
    i += form.length;
  }
  return i;
}

// `end` should lie between characters, as text_stretch_end returns it; a pair that begins before
// `end` is written whole. The full text is passed on, so the "@beat" test also sees what follows
// `end`.
void append_escaped(std::string_view text, size_t start, size_t end, std::string* out,
                    TextEncoding encoding) {
  size_t i = start;
  while (i < end) {
    WrittenForm form = written_form(text, i, encoding);
    if (form.escaped) {
      for (size_t k = 0; k < form.length; ++k) {
        uint8_t b = static_cast<uint8_t>(text[i + k]);
        out->push_back('\\');
        out->push_back('x');
        out->push_back(kHex[b >> 4]);
        out->push_back(kHex[b & 15]);
      }
    } else if (!form.utf8.empty()) {
      out->append(form.utf8);
    } else {
      out->append(text, i, form.length);
    }
    i += form.length;
  }
}

// `*position` is at the opening quote on entry and just past the closing one on success; on
// failure it does not move. Bytes are appended as they are decoded, so after a failure `bytes` may
// hold part of the text.
bool read_quoted(std::string_view line, size_t* position, std::vector<uint8_t>* bytes,
                 std::string* error, TextEncoding encoding) {
  size_t i = *position + 1;  // after the opening quote
  while (i < line.size()) {
    uint8_t b = static_cast<uint8_t>(line[i]);
    // This has to come before the Shift-JIS test, which could take the bytes of a UTF-8 character
    // for a lead and second byte.
    if (b >= 0x80 && encoding == TextEncoding::kUtf8) {
      size_t length = utf8_character_length(line.substr(i));
      if (length == 0) {
        *error = "a byte that is no UTF-8 character in a text (write other bytes as \\xHH)";
        return false;
      }
      if (!append_sjis_of_utf8(line.substr(i, length), bytes)) {
        *error = "\"" + tool_output::escaped_text(line.substr(i, length)) +
                 "\" has no Shift-JIS code (write the bytes meant as \\xHH)";
        return false;
      }
      i += length;
      continue;
    }
    // A pair is taken whole before quotes and backslashes are looked at, because a second byte can
    // be 0x5C: in 83 5C it is part of the character and begins no escape.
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
    // A backslash as the last byte of the line ends in the error for a missing quote.
    if (i + 1 >= line.size()) break;
    char c = line[i + 1];
    if (c == '\\' || c == '"') {
      bytes->push_back(static_cast<uint8_t>(c));
      i += 2;
    } else if ((c == 'x' || c == 'X') && i + 3 < line.size() && hex_value(line[i + 2]) >= 0 &&
               hex_value(line[i + 3]) >= 0) {
      // The value goes in directly, with no conversion in either encoding, so \x83 gives 8 * 16 +
      // 3 = 131 even where no character has that byte.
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
