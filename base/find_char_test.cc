#include "base/find_char.h"

#include <gtest/gtest.h>

namespace quon {

namespace {

TEST(FindChar, CountsAndFindsSingleByteCharactersOnly) {
  struct Case {
    std::string_view text;
    char character;
    int n, result;
  } cases[] = {
      {"a\\b\\c", '\\', 0, 2},                             // the example: a, \, b, \, c
      {"a\\b\\c", '\\', 2, 4},   {"a\\b\\c", '\\', 5, 4},  // fewer than n: the last one
      {"", '\\', 0, 0},          {"", '\\', 3, 0},
      {"abc", '\\', 1, 0},       {"\x81\\\\", '\\', 0, 1},  // 815C: its second byte is no backslash
      {"\x81\\x\\", '\\', 1, 4}, {"\xE0|x|", '|', 0, 1},    // the pair E0 7C is one character
      {"\xFF|\x80|", '|', 0, 0},  // FF and 80 are lead bytes for this search
      {"1|1|000", '|', 0, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindChar(c.text, c.character, c.n), c.result) << c.text << " n=" << c.n;
  }
  EXPECT_EQ(FindChar("x|", 0x100 + '|', 0), 1);  // only the low byte of the character counts
}

}  // namespace

}  // namespace quon
