/*
 * Checks shell_quote against exact expected text, and the file macros on names with several dots,
 * a leading dot and a space.
 */
#include "host/host_command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

TEST(ShellQuote, QuotesOnlyWhatNeedsIt) {
  struct Case {
    const char* value;
    const char* quoted;
  } cases[] = {
      {"song.mid", "song.mid"},
      {"/home/me/a-b_c,d+e=f:g@h%", "/home/me/a-b_c,d+e=f:g@h%"},
      {"", ""},
      {"a;rm -rf ~.mid", "'a;rm -rf ~.mid'"},
      {"it's", "'it'\\''s'"},
      {"$(x)", "'$(x)'"},
      {"line\nbreak", "'line\nbreak'"},
      {"\xe6\x97\xa5.mid", "'\xe6\x97\xa5.mid'"},
  };
  for (const Case& c : cases) EXPECT_EQ(shell_quote(c.value), c.quoted) << c.value;
}

TEST(HostFileMacros, SplitAtTheLastDot) {
  std::string full, name, extension;
  host_file_macros("my.song.mid", full, name, extension);
  EXPECT_EQ(name, "my.song");
  EXPECT_EQ(extension, "mid");
  // A dot at the start is not a split point. The outputs are reused from the call before, so the
  // empty extension also shows that the old "mid" was overwritten.
  host_file_macros(".hidden", full, name, extension);
  EXPECT_EQ(name, ".hidden");
  EXPECT_EQ(extension, "");
  host_file_macros("My Song.mid", full, name, extension);
  EXPECT_EQ(full, "'My Song.mid'");
}

}  // namespace
}  // namespace quon
