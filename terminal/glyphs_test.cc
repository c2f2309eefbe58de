#include "terminal/glyphs.h"

#include <gtest/gtest.h>

namespace quon {

namespace {

TEST(Glyphs, SingleByteCodes) {
  const struct {
    uint8_t code;
    char32_t glyph;
  } cases[] = {
      {'A', U'A'},
      {' ', U' '},
      {'\\', U'\\'},
      {0x00, U' '},  // code 0 is a blank
      // half-width katakana
      {0xA1, U'｡'},
      {0xB1, U'ｱ'},
      {0xDF, U'ﾟ'},
      // the box-drawing codes of the frames
      {0x92, U'┤'},
      {0x93, U'├'},
      {0x95, U'─'},
      {0x96, U'│'},
      {0x9C, U'╭'},
      {0x9D, U'╮'},
      {0x9E, U'╰'},
      {0x9F, U'╯'},
      // graphic codes that no frame uses, control codes, a lead byte alone
      {0x94, kUnknownSingleByte},
      {0x80, kUnknownSingleByte},
      {0x1B, kUnknownSingleByte},
      {0x7F, kUnknownSingleByte},
      {0xA0, kUnknownSingleByte},
      {0xE0, kUnknownSingleByte},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glyph_of_single_byte(c.code), c.glyph) << "code " << int(c.code);
  }
}

TEST(Glyphs, DoubleByteCodes) {
  const struct {
    uint16_t code;
    char32_t glyph;
  } cases[] = {
      {0x889F, U'亜'},
      {0x8ABF, U'漢'},
      {0x82A0, U'あ'},
      {0x8260, U'Ａ'},
      {0x819C, U'●'},
      {0x83B0, U'Σ'},
      {0x8140, U'\u3000'},
      {0x849F, U'─'},
      {0x8740, U'①'},  // an NEC extension of CP932
      // the machine's branch codes
      {0x86A5, U'│'},
      {0x86B9, U'└'},
      {0x86C5, U'├'},
      // no character: unassigned in CP932, a bad second byte, no lead byte
      {0x8540, kUnknownDoubleByte},
      {0x81FF, kUnknownDoubleByte},
      {0x4142, kUnknownDoubleByte},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glyph_of_double_byte(c.code), c.glyph) << std::hex << "code " << c.code;
  }
}

}  // namespace

}  // namespace quon
