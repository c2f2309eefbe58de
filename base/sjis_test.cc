/*
 * Checks the Shift-JIS helpers at the byte level: the lead-byte ranges, the class map, both
 * directions of conversion and the trimming of blanks. Expected values are mostly written as raw
 * bytes, so that a result is compared with the encoding itself and not with another call of the
 * converter. The round-trip tests instead run one direction against the other.
 */
#include "base/sjis.h"

#include <gtest/gtest.h>

namespace quon {

namespace {

// The bytes stand on both sides of each range's edges, where the three tests differ: 0x80 is a
// lead byte for wide and label but not for text, and 0xA0 for label alone.
TEST(LeadBytes, EachRoutineKeepsItsOwnRange) {
  struct Case {
    int byte;
    bool text, wide, label;
  } cases[] = {
      {0x7E, false, false, false}, {0x7F, false, false, true},  {0x80, false, true, true},
      {0x81, true, true, true},    {0x9F, true, true, true},    {0xA0, false, false, true},
      {0xA1, false, false, false}, {0xDF, false, false, false}, {0xE0, true, true, true},
      {0xFC, true, true, true},    {0xFD, false, true, true},   {0xFF, false, true, true},
  };
  for (const Case& c : cases) {
    uint8_t b = static_cast<uint8_t>(c.byte);
    EXPECT_EQ(is_text_lead_byte(b), c.text) << std::hex << c.byte;
    EXPECT_EQ(is_wide_lead_byte(b), c.wide) << std::hex << c.byte;
    EXPECT_EQ(is_label_lead_byte(b), c.label) << std::hex << c.byte;
  }
}

TEST(ByteClassMap, MarksBothBytesOfADoubleByteCharacter) {
  EXPECT_EQ(byte_class_map(sjis("aあb")), "0120");
  EXPECT_EQ(byte_class_map(sjis("ｱ")), "0");         // half-width katakana is one byte
  EXPECT_EQ(byte_class_map("\x81\x5C\x5C"), "120");  // a second byte 0x5C is not a backslash
  EXPECT_EQ(byte_class_map("a\x81"), "00");          // a lead byte with nothing after it
}

TEST(Sjis, SystemTextsHaveTheirShiftJisByteLengths) {
  // The overwrite dialog lays out its items by these widths.
  const char* items[] = {" [ 上書処理 上記ﾌｧｲﾙのみ対象 ]", " [ 処理パス 上記ﾌｧｲﾙのみ対象 ]",
                         " [ 上書処理 全てのﾌｧｲﾙを対象 ]", " [ 処理パス 全てのﾌｧｲﾙを対象 ]",
                         " [       中　 　　　止       ]"};
  // Kana and kanji take two bytes, half-width katakana and ASCII one. The first item is 3 + 8 + 1
  // + 4 + 4 + 4 + 4 + 2 = 30.
  for (const char* item : items) EXPECT_EQ(sjis(item).size(), 30u) << item;
  EXPECT_EQ(sjis("《 処理を続けますか？  [y]es / [n]o 》").size(), 38u);
  EXPECT_EQ(sjis("●"), "\x81\x9C");
  EXPECT_EQ(sjis("Σ"), "\x83\xB0");
  EXPECT_EQ(sjis("ﾝ"), "\xDD");
  EXPECT_EQ(sjis("　"), "\x81\x40");  // the ideographic space, a blank of the configuration
}

// The emoji is one UTF-8 sequence of four bytes, so it costs a single question mark. FF and FE
// start no sequence and are dropped one at a time, which lets the z after them survive.
TEST(Sjis, CharactersWithoutACodeBecomeQuestionMarks) {
  EXPECT_EQ(sjis("a😀b"), "a?b");
  std::string out;
  EXPECT_FALSE(sjis_from_utf8("a😀b", out));
  EXPECT_EQ(out, "ab");
  EXPECT_FALSE(sjis_from_utf8("\xFF\xFEz", out));  // not UTF-8
  EXPECT_EQ(out, "z");
}

TEST(Converter, EveryCp932CharacterRoundTrips) {
  int characters = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!is_text_lead_byte(static_cast<uint8_t>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
      std::string_view utf8 = utf8_of_double_byte(code);
      // The range left out holds the three branch codes that the table adds to CP932. Trail 0x7F
      // needs no test of its own, because its table entry is empty.
      if (utf8.empty() || (code >= 0x86A5 && code <= 0x86C5)) continue;
      ++characters;
      std::string back;
      ASSERT_TRUE(sjis_from_utf8(utf8, back)) << std::hex << code;
      ASSERT_EQ(back.size(), 2u) << std::hex << code;
      // CP932 has duplicates (NEC and IBM extensions): the way back may pick the other code of
      // the same character, never another character.
      uint16_t back_code =
          static_cast<uint16_t>(static_cast<uint8_t>(back[0]) << 8 | static_cast<uint8_t>(back[1]));
      EXPECT_EQ(utf8_of_double_byte(back_code), utf8) << std::hex << code;
    }
  }
  // If iconv could not open the converter, the table would hold just the branch codes and the loop
  // would check nothing; this count makes that fail.
  EXPECT_GT(characters, 7000);
}

TEST(Converter, HalfWidthKatakanaAndAsciiAreSingleBytes) {
  std::string text;
  for (int b = 0x20; b <= 0x7E; ++b) text += static_cast<char>(b);
  for (int b = 0xA1; b <= 0xDF; ++b) text += static_cast<char>(b);
  std::string utf8, back;
  ASSERT_TRUE(utf8_from_sjis(text, utf8));
  ASSERT_TRUE(sjis_from_utf8(utf8, back));
  EXPECT_EQ(back, text);
  EXPECT_EQ(utf8_of_single_byte(0xB1), "ｱ");
  EXPECT_EQ(utf8_of_single_byte(0x5C), "\\");
  // 0x95 is a lead byte, so alone it is no character.
  EXPECT_TRUE(utf8_of_single_byte(0x95).empty());
}

// The table writes these three after its iconv pass. The way back asks iconv alone, so it does not
// return these codes.
TEST(Converter, MachineBranchCodesShowAsBoxDrawing) {
  std::string utf8;
  EXPECT_TRUE(utf8_from_sjis("\x86\xA5\x86\xB9\x86\xC5", utf8));
  EXPECT_EQ(utf8, "│└├");
  EXPECT_EQ(utf8_of_double_byte(0x86B9), "└");
}

TEST(Converter, BytesWithoutACharacterAreMarked) {
  std::string utf8;
  // The literal is split because a b right after \x40 would be read as a further hex digit. Only
  // the lead byte of an unassigned pair is replaced; its second byte is read again on its own, so
  // 0x40 comes out as @.
  EXPECT_FALSE(
      utf8_from_sjis("a\x85\x40"
                     "b\x80",
                     utf8));  // 8540 is unassigned, 80 alone
  EXPECT_EQ(utf8, "a\xEF\xBF\xBD@b\xEF\xBF\xBD");
  EXPECT_TRUE(utf8_from_sjis("\x88\x9F", utf8));  // 亜
  EXPECT_EQ(utf8, "亜");
}

}  // namespace

namespace {

TEST(Blanks, AsciiAndIdeographicSpacesAreTrimmedWholeCharactersOnly) {
  struct Case {
    std::string_view text, both, leading;
  } cases[] = {
      {"  a b  ", "a b", "a b  "},
      {"\x81\x40 x\x81\x40", "x", "x\x81\x40"},
      {"\x88\x81\x40", "\x88\x81\x40", "\x88\x81\x40"},  // 88 81 is a character, then "@"
      {"   ", "", ""},
      {"", "", ""},
      {"\tx\t", "\tx\t", "\tx\t"},  // tabs are not blanks
  };
  // Leading blanks are checked separately because trim_blanks cuts the front first and hands the
  // rest to the trailing walk, which relies on starting at a character boundary.
  for (const Case& c : cases) {
    EXPECT_EQ(trim_blanks(c.text), c.both) << c.text;
    EXPECT_EQ(trim_leading_blanks(c.text), c.leading) << c.text;
  }
}

}  // namespace

}  // namespace quon
