#include "host/plain_command.h"

#include <gtest/gtest.h>

#include "host/host_command.h"

namespace quon {

namespace {

TEST(PlainCommand, OnlyWhatTheShellWouldTakeAsPlainWordsIsSplit) {
  struct Case {
    std::string line;
    std::vector<std::string> words;  // empty: it needs the shell
  } cases[] = {
      {"/opt/quon/slgc F001.MID", {"/opt/quon/slgc", "F001.MID"}},
      {"/opt/quon/slgc  F001.SLG -f ", {"/opt/quon/slgc", "F001.SLG", "-f"}},
      {"./conv " + shell_quote("it's (1);x.rcp") + " 'a b'c", {"./conv", "it's (1);x.rcp", "a bc"}},
      {"/bin/x a=b,c:d@e%f+g", {"/bin/x", "a=b,c:d@e%f+g"}},
      {"slgc F001.MID", {}},   // looked up on PATH
      {"A=1 /bin/x y", {}},    // an assignment
      {"/bin/x $HOME", {}},    // an expansion
      {"/bin/x a; rm b", {}},  // a second command
      {"/bin/x a > out", {}},  // a redirection
      {"/bin/x \"a b\"", {}},  // double quotes
      {"/bin/x 'open", {}},    // a quote left open
      {"/bin/x ~/a", {}},      // a tilde
      {"/bin/x *.mid", {}},    // a pattern
      {" /bin/x", {}},         // a leading blank: no program word
      {"'/bin/x' a", {}},      // a quoted program
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"left over"};
    EXPECT_EQ(split_plain_command(c.line, words), !c.words.empty()) << c.line;
    EXPECT_EQ(words, c.words) << c.line;
  }
}

}  // namespace

}  // namespace quon
