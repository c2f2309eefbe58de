/*
 * Turns cell codes into Unicode characters by decoding the UTF-8 text that the Shift-JIS tables
 * give, with the box-drawing codes looked up first.
 */
#include "terminal/glyphs.h"

#include <string_view>

#include "base/sjis.h"

namespace quon {

namespace {

// The machine's single-byte box-drawing codes that the frames use.
constexpr struct {
  uint8_t code;
  char32_t character;
} kBoxCodes[] = {
    {0x92, U'┤'}, {0x93, U'├'}, {0x95, U'─'}, {0x96, U'│'},
    {0x9C, U'╭'}, {0x9D, U'╮'}, {0x9E, U'╰'}, {0x9F, U'╯'},
};

// The one character of a UTF-8 text that holds exactly one, or 0.
char32_t decode_one(std::string_view utf8) {
  // Returning 0 for failure means a real NUL cannot be told apart, so glyph_of_single_byte handles
  // code 0 itself.
  if (utf8.empty()) return 0;
  // The step through uint8_t stops a signed char from sign-extending.
  auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(utf8[i])); };
  char32_t lead = b(0);
  size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // Rejects a text of several characters or a cut-off one. Continuation bytes are not checked.
  if (utf8.size() != length) return 0;
  switch (length) {
    case 1:
      return lead;
    case 2:
      return (lead & 0x1F) << 6 | (b(1) & 0x3F);
    case 3:
      // For あ, E3 81 82 gives 0x3000 | 0x40 | 0x02 = U+3042.
      return (lead & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    default:
      return (lead & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
  }
}

}  // namespace

char32_t glyph_of_single_byte(uint8_t code) {
  if (code == 0) return U' ';
  for (const auto& box : kBoxCodes) {
    if (box.code == code) return box.character;
  }
  char32_t c = decode_one(utf8_of_single_byte(code));
  return c != 0 ? c : kUnknownSingleByte;
}

char32_t glyph_of_double_byte(uint16_t code) {
  char32_t c = decode_one(utf8_of_double_byte(code));
  return c != 0 ? c : kUnknownDoubleByte;
}

}  // namespace quon
