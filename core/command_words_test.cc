#include "core/command_words.h"

#include <gtest/gtest.h>

#include <vector>

namespace quon {

namespace {

TEST(SplitCommandWords, SplitsAtBlanksIntoNineUpperCaseWords) {
  struct Case {
    std::string tail;
    std::vector<std::string> words;  // words 1.. that are not empty
  } cases[] = {
      {"", {}},
      {"  song.mid   other.rcp", {"SONG.MID", "OTHER.RCP"}},
      {"a b c d e f g h i j k", {"A", "B", "C", "D", "E", "F", "G", "H", "I"}},
      {"one two ", {"ONE", "TWO"}},  // the word after the last blank stays empty
      {"x\ry", {"X"}},               // the tail ends at the carriage return
      {"\x83\x61z", {"\x83\x61Z"}},  // the second byte 0x61 is not a letter a
  };
  for (const Case& c : cases) {
    AppState state;
    state.command_words[0] = "C:\\QUON\\QUON.COM";
    state.command_words[5] = "stale";
    state.command_tail = c.tail;
    split_command_words(state);
    for (size_t n = 1; n <= 9; ++n) {
      std::string expected = n <= c.words.size() ? c.words[n - 1] : "";
      EXPECT_EQ(state.command_words[n], expected) << "tail '" << c.tail << "' word " << n;
    }
    EXPECT_EQ(state.command_words[0], "C:\\QUON\\QUON.COM");
  }
}

}  // namespace

}  // namespace quon
