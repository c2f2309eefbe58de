// The character a cell code shows on a Unicode terminal.
//
// Double-byte codes go through the Shift-JIS table (CP932 plus the machine's branch codes);
// single bytes are ASCII, the half-width katakana and the machine's own box-drawing codes.
#pragma once

#include <cstdint>

namespace quon {

// What a code with no character shows, so that it is seen rather than silently lost: the
// replacement character for a single byte, the geta mark for a double-byte code (the mark that
// Japanese systems traditionally print for a character they cannot show).
constexpr char32_t kUnknownSingleByte = U'\uFFFD';
constexpr char32_t kUnknownDoubleByte = U'\u3013';  // 〓

// The character of a single-byte code; code 0 shows as a blank.
char32_t glyph_of_single_byte(uint8_t code);

// The character of a double-byte code (lead byte << 8 | second byte).
char32_t glyph_of_double_byte(uint16_t code);

}  // namespace quon
