/*
 * Runs expand_environment with its default value conversion over variables the test sets itself,
 * and checks the line it rewrites in place.
 */
#include "base/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace quon {
namespace {

TEST(ExpandEnvironment, ReplacesReferencesAndDropsAnOpenOne) {
  setenv("QUON_T_A", "/Opt/Quon", 1);
  setenv("QUON_T_B", "bee", 1);
  struct Case {
    std::string line, expanded;
  } cases[] = {
      {"[shell] %quon_t_a%/slgc $c", "[shell] /Opt/Quon/slgc $c"},  // the value keeps its case
      {"%QUON_T_A%%QUON_T_B%", "/Opt/Quonbee"},
      {"x %QUON_T_B", "x "},
      {"", ""},
      {"no references", "no references"},
  };
  for (Case& c : cases) {
    EXPECT_TRUE(expand_environment(c.line).ok());
    EXPECT_EQ(c.line, c.expanded);
  }
  // The four Japanese characters become eight bytes; 0x5B appears twice as the second byte of the
  // long vowel mark, not as a bracket.
  setenv("QUON_T_JAPANESE", "/home/ユーザー", 1);
  std::string line = "%QUON_T_JAPANESE%/";
  EXPECT_TRUE(expand_environment(line).ok());
  EXPECT_EQ(line, "/home/\x83\x86\x81\x5B\x83\x55\x81\x5B/");  // joined as Shift-JIS
}

}  // namespace
}  // namespace quon
