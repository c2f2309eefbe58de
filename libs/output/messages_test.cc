/*
 * Checks both about_file overloads, with an error number and with fixed words.
 */
#include "libs/output/messages.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tool_output {
namespace {

TEST(Messages, AFileIsNamedOnOneLineAndTheSystemInItsOwnWords) {
  EXPECT_EQ(about_file("song.mid", ENOENT), "song.mid: No such file or directory");
  EXPECT_EQ(about_file("songs", kIsADirectory), "songs: is a directory");
  // "[" is no hex digit, so the escape ends at byte 0x1b.
  EXPECT_EQ(about_file("two\nlines\x1b[2J.mid", kReplacesTheInput),
            "two\\nlines\\x1b[2J.mid: would replace the input itself");
}

}  // namespace
}  // namespace tool_output
