/*
 * Checks the text forms mostly by round trips: a value is written, read back and compared. Tables
 * of fixed cases pin the exact spelling and the limits, which a round trip alone would not show.
 * Key numbers and key signatures are covered in full, tempos by a sweep that skips through the
 * middle of the range.
 */
#include "libs/slg/value_names.h"

#include <gtest/gtest.h>

namespace slg {
namespace {

TEST(KeyNames, NamesAndNumbersReadBack) {
  struct Case {
    int key;
    const char* name;
  } cases[] = {{0, "C-1"}, {1, "C#-1"}, {11, "B-1"}, {12, "C0"},
               {60, "C4"}, {61, "C#4"}, {127, "G9"}};
  for (const Case& c : cases) {
    std::string name;
    append_key_name(c.key, &name);
    EXPECT_EQ(name, c.name);
  }
  for (int key = 0; key < 128; ++key) {
    std::string name;
    append_key_name(key, &name);
    int back = -1;
    ASSERT_TRUE(parse_key(name, &back)) << name;
    EXPECT_EQ(back, key);
    // The plain number must be read as the same key as the name.
    ASSERT_TRUE(parse_key(std::to_string(key), &back));
    EXPECT_EQ(back, key);
  }
}

// G#9 would be key 128 and Cb-1 key -1, each one step outside the range, while "0127" fails for
// its four digits although its value would fit.
TEST(KeyNames, FlatsCaseAndBounds) {
  struct Case {
    const char* text;
    int key;  // -1: refused
  } cases[] = {{"Db4", 61}, {"db4", 61},  {"Cb4", 59}, {"B#3", 60}, {"c-1", 0},
               {"G#9", -1}, {"Cb-1", -1}, {"H4", -1},  {"C10", -1}, {"C#-2", -1},
               {"128", -1}, {"", -1},     {"C", -1},   {"C4x", -1}, {"0127", -1}};
  for (const Case& c : cases) {
    int key = -1;
    bool ok = parse_key(c.text, &key);
    EXPECT_EQ(ok, c.key >= 0) << c.text;
    if (ok) {
      EXPECT_EQ(key, c.key) << c.text;
    }
  }
}

// 428571 microseconds are about 140.00014 beats per minute, but "140" already reads back as
// 428571, so no decimals are written.
TEST(Tempo, BeatsPerMinuteUseTheFewestDecimalsThatReadBackExactly) {
  struct Case {
    uint32_t microseconds;
    const char* text;
  } cases[] = {{500000, "120"}, {500001, "119.9998"}, {428571, "140"},
               {1, "60000000"}, {1000000, "60"},      {16777215, "3.576279"}};
  for (const Case& c : cases) {
    std::string text;
    append_bpm(c.microseconds, &text);
    EXPECT_EQ(text, c.text);
  }
}

TEST(Tempo, EveryTempoReadsBack) {
  // A sweep over the whole range, dense where neighbouring tempos are hardest to tell apart.
  for (uint64_t us = 1; us <= 0xFFFFFF; us += (us < 4000 || us > 0xFFF000) ? 1 : 997) {
    std::string text;
    append_bpm(static_cast<uint32_t>(us), &text);
    uint32_t back = 0;
    ASSERT_TRUE(parse_bpm(text, &back)) << text;
    ASSERT_EQ(back, us) << text;
  }
}

// "3" is a number, but means 20000000 microseconds, more than the 16777215 allowed; "1234567890"
// has one digit too many before the point.
TEST(Tempo, RefusesWhatIsNoTempo) {
  for (const char* text :
       {"", "abc", "0", "0.0", "3", "1.2.3", "-120", "120x", ".", "1e3", "1234567890"}) {
    uint32_t us;
    EXPECT_FALSE(parse_bpm(text, &us)) << text;
  }
  uint32_t us = 0;
  // Just inside the slow limit: 3.58 gives 16759777 microseconds.
  EXPECT_TRUE(parse_bpm("3.58", &us));
  EXPECT_TRUE(parse_bpm("120.", &us));
  EXPECT_EQ(us, 500000u);
}

TEST(KeySignatures, TonicsOfBothModes) {
  EXPECT_STREQ(key_signature_tonic(0, false), "C");
  EXPECT_STREQ(key_signature_tonic(0, true), "A");
  EXPECT_STREQ(key_signature_tonic(-3, false), "Eb");
  EXPECT_STREQ(key_signature_tonic(7, true), "A#");
  EXPECT_EQ(key_signature_tonic(8, false), nullptr);
  for (int minor = 0; minor < 2; ++minor) {
    for (int s = -7; s <= 7; ++s) {
      // 99 is no valid count, so a result left unset would show.
      int back = 99;
      ASSERT_TRUE(parse_key_signature_tonic(key_signature_tonic(s, minor), minor, &back));
      EXPECT_EQ(back, s);
    }
  }
  int sharps;
  // The same tonic stands for six sharps in major and three in minor, so the mode must reach the
  // lookup.
  EXPECT_TRUE(parse_key_signature_tonic("f#", false, &sharps));
  EXPECT_EQ(sharps, 6);
  ASSERT_TRUE(parse_key_signature_tonic("F#", true, &sharps));
  EXPECT_EQ(sharps, 3);
  EXPECT_FALSE(parse_key_signature_tonic("H", false, &sharps));
}

}  // namespace
}  // namespace slg
