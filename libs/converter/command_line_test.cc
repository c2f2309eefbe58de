/*
 * Checks the parsing, the usage layout and the number reader with a table of two options, a switch
 * and one with a checked value. Argument lists run through parse_command_line, whose returned
 * string is compared word for word, so a reworded message has to be changed here as well.
 */
#include "libs/converter/command_line.h"

#include <gtest/gtest.h>

namespace converter {
namespace {

// Puts read_number into the form a row's check needs; parse_command_line hands the message on
// unchanged.
std::string check_loops(std::string_view value) {
  int n = 0;
  return read_number(value, 1, 99, n) ? "" : "--loops takes a number from 1 to 99";
}

// The line break in the help of --loops serves the usage test, which expects the second line
// indented.
constexpr OptionRow kRows[] = {
    {"--keep-muted", "", "keep the muted tracks"},
    {"--loops", "N", "play endless loops N times\n(default 2)", check_loops},
};

// Covers the joined and separate spellings of -o and --loops. "--loops=4" followed by "--loops=5"
// leaves 5, and after "--" the argument "-odd.rcp" is a file, not -o with the name "dd.rcp".
TEST(CommandLine, OptionsMayStandOnEitherSideOfTheNames) {
  struct Case {
    std::vector<const char*> argv;
    std::vector<std::string> files;
    std::string output;
    bool report;
    std::map<std::string, std::string, std::less<>> given;
  } cases[] = {
      {{"x2smf", "A.RCP", "B.G36"}, {"A.RCP", "B.G36"}, "", false, {}},
      {{"x2smf", "--keep-muted", "A.RCP", "-o", "x.mid"},
       {"A.RCP"},
       "x.mid",
       false,
       {{"--keep-muted", ""}}},
      {{"x2smf", "-ox.mid", "-v", "--loops", "3", "A.RCP"},
       {"A.RCP"},
       "x.mid",
       true,
       {{"--loops", "3"}}},
      {{"x2smf", "--output=-", "--loops=4", "--report", "--loops=5", "-"},
       {"-"},
       "-",
       true,
       {{"--loops", "5"}}},
      {{"x2smf", "--", "-odd.rcp", "--loops"}, {"-odd.rcp", "--loops"}, "", false, {}},
  };
  for (const Case& c : cases) {
    // A new line for each case, since parsing adds to the one it is given and does not clear it
    // first.
    CommandLine line;
    EXPECT_EQ(parse_command_line(static_cast<int>(c.argv.size()), c.argv.data(), kRows, line), "");
    EXPECT_EQ(line.files, c.files);
    EXPECT_EQ(line.output, c.output);
    EXPECT_EQ(line.report, c.report);
    // Comparing the whole map also shows that nothing beyond the expected options was stored.
    EXPECT_EQ(line.given, c.given);
  }
  CommandLine line;
  const char* argv[] = {"x2smf", "--loops=7", "a"};
  ASSERT_EQ(parse_command_line(3, argv, kRows, line), "");
  EXPECT_EQ(line.value("--loops", "2"), "7");
  // No row is called --fade; value() looks only at what was given, so it falls back without an
  // error.
  EXPECT_EQ(line.value("--fade", "0"), "0");
  EXPECT_TRUE(line.has("--loops"));
  EXPECT_FALSE(line.has("--keep-muted"));
}

// "0" and "x" both reach check_loops, one failing on the range and the other on the digit. The
// --help case names no file and still passes.
TEST(CommandLine, WhatIsWrongWithALineIsSaid) {
  struct Case {
    std::vector<const char*> argv;
    const char* error;
  } cases[] = {
      {{"x2smf"}, "no file given"},
      {{"x2smf", "--fast", "a"}, "unknown option --fast"},
      {{"x2smf", "-o", "x.mid", "a", "b"}, "-o names the output of one file, and 2 are given"},
      {{"x2smf", "a", "-o"}, "-o needs a file name"},
      {{"x2smf", "a", "--loops"}, "--loops needs a value (N)"},
      {{"x2smf", "a", "--loops", "0"}, "--loops takes a number from 1 to 99"},
      {{"x2smf", "a", "--loops=x"}, "--loops takes a number from 1 to 99"},
      {{"x2smf", "a", "--keep-muted=1"}, "--keep-muted takes no value"},
      {{"x2smf", "--help"}, ""},
  };
  for (const Case& c : cases) {
    CommandLine line;
    EXPECT_EQ(parse_command_line(static_cast<int>(c.argv.size()), c.argv.data(), kRows, line),
              c.error);
  }
}

// The exact text fixes the column: "  --loops N" is 11 characters and 11 blanks bring its help to
// 22, where "(default 2)" starts too.
TEST(CommandLine, TheUsageListsEveryOptionInItsColumn) {
  EXPECT_EQ(usage_text("x2smf", "Converts songs of X into Standard MIDI Files of format 1.", kRows,
                       "Notes.\n"),
            "usage: x2smf [options] FILE...\n"
            "Converts songs of X into Standard MIDI Files of format 1.\n"
            "Each FILE's SMF is written beside it under its base name, with the extension\n"
            "MID when FILE's extension is in upper case, else mid; an SMF there is replaced.\n"
            "options:\n"
            "  -o OUT              write the SMF of the one FILE to OUT (\"-\" for standard "
            "output)\n"
            "  --keep-muted        keep the muted tracks\n"
            "  --loops N           play endless loops N times\n"
            "                      (default 2)\n"
            "  -v, --report        say on standard error, one line a FILE, what its conversion\n"
            "                      changed or left out\n"
            "  -h, --help          show this text\n"
            "  --version           show the version\n"
            "Notes.\n"
            "Exit status: 0 when every SMF was written, 1 when one was not, 2 for a wrong "
            "command line.\n");
  int n = 0;
  EXPECT_TRUE(read_number("12", 1, 99, n));
  EXPECT_EQ(n, 12);
  // Each refusal has its own cause: 100 is above the range, "-1" fails at its sign, "" has no
  // digit, and the eleven nines fail on length before any arithmetic.
  EXPECT_FALSE(read_number("100", 1, 99, n));
  EXPECT_FALSE(read_number("-1", 0, 99, n));
  EXPECT_FALSE(read_number("", 0, 99, n));
  EXPECT_FALSE(read_number("99999999999", 0, 99, n));
}

}  // namespace
}  // namespace converter
