#include "merge/slg_text.h"

#include <gtest/gtest.h>

#include "base/sjis.h"

namespace quon {
namespace {

TEST(SlgText, LeadingNumbers) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"  12|3|045", 12}, {"-7x", -7},      {"+3", 3}, {"7.5|", 7.5}, {"abc", 0}, {"", 0},
      {"   96", 96},      {" 1920 ", 1920}, {"-", 0},  {".25", 0.25},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(leading_number(c.text), c.value) << c.text;
}

TEST(SlgText, WholeNumbersRoundHalvesToEven) {
  EXPECT_EQ(whole_number(2.5), 2);
  EXPECT_EQ(whole_number(3.5), 4);
  EXPECT_EQ(whole_number(-2.5), -2);
  EXPECT_EQ(whole_number(7.49), 7);
  EXPECT_EQ(whole_number(1e30), INT32_MAX);  // kept inside 32 bits
}

TEST(SlgText, NumberForms) {
  EXPECT_EQ(plain_number(7), "7");
  EXPECT_EQ(plain_number(480), "480");
  EXPECT_EQ(plain_number(1920), "1920");  // widened: no digit is dropped
  EXPECT_EQ(zero_padded(5, 3), "005");
  EXPECT_EQ(zero_padded(48, 3), "048");
  EXPECT_EQ(zero_padded(120, 3), "120");
  EXPECT_EQ(zero_padded(1919, 3), "1919");
  EXPECT_EQ(blank_padded(2, 3), "  2");
  EXPECT_EQ(blank_padded(480, 4), " 480");
  EXPECT_EQ(blank_padded(-3, 3), "  3");  // the digits without sign
}

TEST(SlgText, PieceNames) {
  EXPECT_EQ(piece_name(2, 10), "_tmp_002.010");
  EXPECT_EQ(piece_name(1, 1), "_tmp_001.001");
  EXPECT_EQ(overflow_piece_name(12), "_tmp_012.___");
  EXPECT_EQ(format0_label(3), "_tmp_003.???");
}

TEST(SlgText, PositionLines) {
  struct Case {
    std::string line;
    bool position;
  } cases[] = {
      {"1|1|000 @CH 1", true},
      {"0|1|000 01:NOTE C4 100", false},  // measure 0
      {"@MTrk 1", false},
      {"12|3", false},  // one separator
      // 0x83 0x7C is a double-byte character whose second byte is the separator's code.
      {"1|" + sjis("ポ") + "x", false},
      {"1|2|" + sjis("ポ"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_position_line(c.line), c.position) << c.line;
}

TEST(SlgText, ShapesOfLinesWithAndWithoutAPlainMeasure) {
  // A measure and a beat of plain digits before their separators, and every other start of a
  // line; the separators counted up to 2 and to 3.
  struct Case {
    std::string line;
    double leading;
    int separators;  // of 3 at most
    size_t first;
    size_t second;
    size_t third;
  } cases[] = {
      {"12|3|045 01:NOTE C4 100 0|240", 12, 3, 2, 4, 25},
      {"007|1|000", 7, 2, 3, 5, 0},
      {"123456789|1|000", 123456789, 2, 9, 11, 0},
      {"1234567890|1|000", 1234567890, 2, 10, 12, 0},
      {"  12|3|000", 12, 2, 4, 6, 0},
      {"-3|1|000", -3, 2, 2, 4, 0},
      {"12.5|1|000", 12.5, 2, 4, 6, 0},
      {"12 |1|000", 12, 2, 3, 5, 0},
      {"1||2|3", 1, 3, 1, 2, 4},
      {"1|x|2|3", 1, 3, 1, 3, 5},
      {"1|2 |3|4", 1, 3, 1, 4, 6},
      // 0x83 0x7C is a double-byte character whose second byte is the separator's code.
      {"1|" + sjis("ポ") + "|2|3", 1, 3, 1, 4, 6},
      {"1|2|" + sjis("ポ") + "|3", 1, 3, 1, 3, 6},
      {"|1|000", 0, 2, 0, 2, 0},
      {"12|", 12, 1, 2, 0, 0},
      {"12", 12, 0, 0, 0, 0},
      {"@MTrk 1", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    for (int wanted : {2, 3}) {
      LineShape shape = shape_of(c.line, wanted);
      EXPECT_EQ(shape.leading, c.leading) << c.line;
      EXPECT_EQ(shape.separators, std::min(c.separators, wanted)) << c.line << " of " << wanted;
      if (c.separators >= 1) {
        EXPECT_EQ(shape.first, c.first) << c.line;
      }
      if (c.separators >= 2) {
        EXPECT_EQ(shape.second, c.second) << c.line;
      }
      if (c.separators >= 3 && wanted >= 3) {
        EXPECT_EQ(shape.third, c.third) << c.line;
      }
    }
  }
}

TEST(SlgText, FieldsAreThreeCharactersOrTheirWholeRun) {
  std::string line = "1|1|000 01:NOTE C4 100   1|240";
  NumberField tick = field_after(line, separator_index(line, 2));
  EXPECT_EQ(line.substr(tick.begin, tick.end - tick.begin), "000");
  NumberField beats = field_before(line, separator_index(line, 3));
  EXPECT_EQ(line.substr(beats.begin, beats.end - beats.begin), "  1");
  std::string wide = "1|1|1919 01:NOTE C4 100 1000|1500";
  tick = field_after(wide, separator_index(wide, 2));
  EXPECT_EQ(field_value(wide, tick), 1919);
  EXPECT_EQ(field_value(wide, field_before(wide, separator_index(wide, 3))), 1000);
  EXPECT_EQ(field_value(wide, field_after(wide, separator_index(wide, 3))), 1500);
  EXPECT_EQ(separator_index("a|b", 2), std::string::npos);
}

TEST(SlgText, TrackHeadersAndChannelMarks) {
  EXPECT_EQ(track_header_number("@MTrk 3"), 3);
  EXPECT_EQ(track_header_number("@MTRK 12"), 12);
  EXPECT_EQ(track_header_number("@mtrk"), 0);
  // More than two digits are read whole, so track 123 is not taken for track 12.
  EXPECT_EQ(track_header_number("@MTrk 123"), 123);
  EXPECT_TRUE(starts_with_keyword("@MTRK 1", "@mtrk"));
  EXPECT_TRUE(contains_keyword("1|1|000 @Beat 3/4", "@beat"));
  EXPECT_FALSE(contains_keyword("1|1|000 @BEA", "@beat"));

  EXPECT_EQ(channel_mark("1|1|000 10:NOTE C4 100"), 10);
  EXPECT_EQ(channel_mark("1|1|000  2:PROG 0"), 2);
  EXPECT_EQ(channel_mark("1|1|000 17:PROG 0"), 0);  // no channel
  EXPECT_EQ(channel_mark("01:NOTE"), 0);            // ":" before byte 4
  EXPECT_EQ(channel_mark("1|1|000 @TEMPO 120"), 0);
}

TEST(SlgText, KeysByNameAndNumber) {
  struct Case {
    const char* word;
    int key;  // -1: not a key
  } cases[] = {
      {"C4", 60}, {"c#4", 61}, {"Db4", 61}, {"DB4", 61},  {"C-1", 0},  {"G9", 127},
      {"B3", 59}, {"Cb4", 59}, {"60", 60},  {"127", 127}, {"128", -1}, {"G#9", -1},
      {"H4", -1}, {"C-2", -1}, {"C", -1},   {"C44", -1},  {"", -1},
  };
  for (const Case& c : cases) {
    int key = -1;
    EXPECT_EQ(key_number(c.word, key), c.key >= 0) << c.word;
    if (c.key >= 0) {
      EXPECT_EQ(key, c.key) << c.word;
    }
  }
  for (int key : {0, 1, 59, 60, 61, 126, 127}) {
    int back = -1;
    EXPECT_TRUE(key_number(key_name(key), back)) << key;
    EXPECT_EQ(back, key);
  }
  EXPECT_EQ(key_name(61), "C#4");
  EXPECT_EQ(key_name(0), "C-1");
}

TEST(SlgText, TextsWrittenAndRead) {
  // What would mislead a reader of the line, and every byte that is not printable ASCII, is
  // escaped; a double-byte character read whole, even with a "\" as its second byte.
  const std::string bytes = std::string("a:b|c@d\"e\\f\x01") + "\x95\x5C" + "\xE9.mid";
  const std::string quoted = quoted_text(bytes);
  EXPECT_EQ(quoted, "\"a\\x3Ab\\x7Cc\\x40d\\x22e\\x5Cf\\x01\\x95\\x5C\\xE9.mid\"");
  EXPECT_EQ(data_bytes(" " + quoted), bytes);
  EXPECT_EQ(data_bytes(" \"\x95\\\" 41 \"\\\\\\\"\""), "\x95\\A\\\"");
  EXPECT_EQ(data_bytes("+ 0D 0A \"x\""), "\r\nx");
  EXPECT_EQ(data_bytes(" \"\""), "");
  EXPECT_TRUE(starts_with_word("@CH 2", "@ch"));
  EXPECT_TRUE(starts_with_word("@eot", "@eot"));
  EXPECT_FALSE(starts_with_word("@CHPREFIX 2", "@ch"));
}

}  // namespace
}  // namespace quon
