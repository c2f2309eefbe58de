#include "progress.h"

#include <gtest/gtest.h>

#include <string>

namespace quon {
namespace {

TEST(Progress, ALineIsCutToTheColumnsOfTheTerminalByWholeCharacters) {
  struct Case {
    std::string text;
    int columns;
    std::string fitted;
  } cases[] = {
      {"[12/2000] dissolving verse.mid", 80, "[12/2000] dissolving verse.mid"},
      {"[12/2000] dissolving verse.mid", 14, "[12/2000] diss"},
      {"Canção.mid", 10, "Canção.mid"},  // ç and ã are one column each
      {"Canção.mid", 4, "Canç"},
      // A wide character takes two columns, and is not cut in half.
      {"さくら.mid", 5, "さく"},
      {"さくら.mid", 6, "さくら"},
      {"😀 x", 1, ""},
      // A byte that begins no UTF-8 character is one of its own.
      {std::string("\xE9t\xE9.mid"), 3, std::string("\xE9t\xE9")},
      {std::string("\xE3\x81"), 1, std::string("\xE3")},
  };
  for (const Case& c : cases) EXPECT_EQ(fitted(c.text, c.columns), c.fitted) << c.text;
}

}  // namespace
}  // namespace quon
