#include "ui/key_table.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/screen.h"

namespace quon {

namespace {

TEST(KeyTable, KeySetsTakeTheirKeysOnly) {
  struct Case {
    std::string key;
    KeySet keys;
    bool taken;
  } cases[] = {
      // A special key and the letter with the same code are different keys.
      {std::string("\0M", 2), OnSpecial(kKeyRight), true},
      {std::string("\0M", 2), OnLetter('M'), false},
      {"M", OnSpecial(kKeyRight), false},
      {"M", OnLetter('M'), true},
      {"m", OnLetter('M'), true},
      {std::string("\0m", 2), OnLetter('M'), false},
      {"n", OnLetter('M'), false},
      {"\r", OnByte(kKeyEnter), true},
      {"1", OnBytes('1', '9'), true},
      {"9", OnBytes('1', '9'), true},
      {"0", OnBytes('1', '9'), false},
      // Longer strings count by their first byte, a double-byte character too.
      {"Lx", OnLetter('L'), true},
      {"\x82\xA0", OnByte(0x82), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.keys.takes(CodeOfKey(c.key)), c.taken) << c.key;
  }
}

// What a test table's handlers work on: which rows' conditions hold, and which row acted.
struct Press {
  bool second_holds = false;
  int acted = 0;
};
bool never(const Press&) {
  return false;
}
bool second_holds(const Press& press) {
  return press.second_holds;
}
void first(Press& press) {
  press.acted = 1;
}
void second(Press& press) {
  press.acted = 2;
}
void third(Press& press) {
  press.acted = 3;
}

TEST(KeyTable, TheFirstRowWhoseConditionHoldsActs) {
  using Row = KeyRow<Press, void>;
  constexpr Row kRows[] = {
      {OnByte(kKeyEnter), never, first},         {OnLetter('E'), nullptr, first},
      {OnByte(kKeyEnter), second_holds, second}, {OnByte(kKeyEnter), nullptr, third},
      {OnByte(kKeyEnter), nullptr, first},
  };
  struct Case {
    const char* key;
    bool second_holds;
    int acted;  // 0: no row
  } cases[] = {
      {"\r", true, 2},
      {"\r", false, 3},
      {"e", false, 1},
      {"x", true, 0},
  };
  for (const Case& c : cases) {
    Press press{c.second_holds, 0};
    if (const Row* row = FindKeyRow(kRows, CodeOfKey(c.key), press)) row->act(press);
    EXPECT_EQ(press.acted, c.acted) << c.key << " " << c.second_holds;
  }
}

}  // namespace

}  // namespace quon
