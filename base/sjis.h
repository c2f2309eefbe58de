// Shift-JIS byte helpers and the one converter between Shift-JIS and UTF-8.
//
// Every text of the system is a Shift-JIS byte string: lengths and columns count bytes. The texts
// the system shows are written in UTF-8 in the source and become Shift-JIS once, through sjis().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quon {

// Lead-byte tests. The routines of the system disagree slightly on the range, and each keeps its
// own, because stored texts and screens depend on exactly where a character starts.

// Text output and line input: 0x81-0x9F and 0xE0-0xFC.
inline bool is_text_lead_byte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Character search, path shortening and SLG text: 0x80-0x9F and 0xE0-0xFF.
inline bool is_wide_lead_byte(uint8_t b) {
  return (b >= 0x80 && b <= 0x9F) || b >= 0xE0;
}

// Function-key labels: 127-160 and 224-255.
inline bool is_label_lead_byte(uint8_t b) {
  return (b >= 127 && b <= 160) || b >= 224;
}

// The byte-class map of a text: '0' for a single-byte character, '1' and '2' for the first and
// second byte of a double-byte character (text lead bytes). A lead byte at the very end of the
// text has no second byte and is classed '0'.
std::string byte_class_map(std::string_view text);

// Blanks of the system's texts: the ASCII space and the ideographic space (0x81 0x40). These cut
// them from one or both ends, stepping over double-byte characters whole.
std::string_view trim_leading_blanks(std::string_view text);
std::string_view trim_trailing_blanks(std::string_view text);
std::string_view trim_blanks(std::string_view text);

// A Shift-JIS text of the system from its UTF-8 source form. A character that Shift-JIS cannot
// hold becomes "?", so a typing slip in a source text shows instead of vanishing.
std::string sjis(std::string_view utf8);

// UTF-8 to Shift-JIS (CP932). Half-width katakana become single bytes. Returns false, and leaves
// out what does not convert, when a character has no Shift-JIS code or the input is not UTF-8.
bool sjis_from_utf8(std::string_view utf8, std::string& out);

// Shift-JIS (CP932 plus the machine's own branch codes 86A5, 86B9 and 86C5) to UTF-8. Returns
// false when a byte or pair has no character; it is then written as U+FFFD.
bool utf8_from_sjis(std::string_view text, std::string& out);

// The UTF-8 form of one double-byte code (lead byte << 8 | second byte), or an empty view when
// the pair is no character. Cheap: the table is built once.
std::string_view utf8_of_double_byte(uint16_t code);

// The UTF-8 form of a single byte that stands alone as a character: ASCII 0x20-0x7E and the
// half-width katakana 0xA1-0xDF; an empty view for any other byte.
std::string_view utf8_of_single_byte(uint8_t byte);

}  // namespace quon
