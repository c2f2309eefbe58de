#include "libs/output/escaped_name.h"

#include <gtest/gtest.h>

namespace tool_output {
namespace {

TEST(EscapedName, ControlCharactersAndBackslashesAreWrittenAsCWritesThem) {
  struct Case {
    std::string name;
    const char* shown;
  } cases[] = {
      {"song.mid", "song.mid"},
      {"two\nlines.mid", "two\\nlines.mid"},
      {"tab\there\r.mid", "tab\\there\\r.mid"},
      {"bell\a esc\x1b del\x7f.mid", "bell\\x07 esc\\x1b del\\x7f.mid"},
      // A backslash of the name itself is doubled: "a\n" as four characters stays apart from a
      // name with a newline.
      {"a\\n.mid", "a\\\\n.mid"},
      {"Canções ¥ 😀.mid", "Canções ¥ 😀.mid"},
      {std::string("\xff\xfe.mid"), "\xff\xfe.mid"},  // bytes that are no UTF-8 are kept
  };
  for (const Case& c : cases) EXPECT_EQ(escaped_name(c.name), c.shown) << c.name;
}

}  // namespace
}  // namespace tool_output
