/*
 * Runs argument lists through parse_command_line and compares the Options or the message that come
 * out. The command lines stand in tables, and each row is parsed into a fresh Options, so nothing
 * set by an earlier row can hide a fault in a later one.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace slg {
namespace {

// The list has no null pointer at its end, unlike the argv of main; the parser goes by the count
// alone.
bool parse(const std::vector<const char*>& argv, Options* options, std::string* error) {
  return parse_command_line(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(CommandLine, OptionsMayStandOnEitherSideOfTheName) {
  struct Case {
    std::vector<const char*> argv;
    const char* input;
    const char* output;
    bool force;
  } cases[] = {
      {{"slgc", "SMFMERGE.SLG", "-f"}, "SMFMERGE.SLG", "", true},
      {{"slgc", "-f", "-o", "out.mid", "in.slg"}, "in.slg", "out.mid", true},
      {{"slgc", "in.mid", "-oout.slg"}, "in.mid", "out.slg", false},
      {{"slgc", "-", "-o", "-"}, "-", "-", false},
      {{"slgc", "--", "-odd.mid"}, "-odd.mid", "", false},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    ASSERT_TRUE(parse(c.argv, &options, &error)) << error;
    EXPECT_EQ(options.input, c.input);
    EXPECT_EQ(options.output, c.output);
    EXPECT_EQ(options.force, c.force);
  }
  Options options;
  std::string error;
  // Help is accepted without a file name.
  const char* help[] = {"slgc", "--help"};
  ASSERT_TRUE(parse_command_line(2, help, &options, &error));
  EXPECT_TRUE(options.help);
}

// Where --encoding is given twice the last one holds, and spellings such as "UTF8" and "Shift_JIS"
// are accepted too.
TEST(CommandLine, EncodingNamesTheTextsOfTheSlgText) {
  struct Case {
    std::vector<const char*> argv;
    TextEncoding encoding;
  } cases[] = {
      {{"slgc", "a.mid"}, TextEncoding::kShiftJis},
      {{"slgc", "--encoding", "utf-8", "a.mid"}, TextEncoding::kUtf8},
      {{"slgc", "a.slg", "--encoding=UTF8"}, TextEncoding::kUtf8},
      {{"slgc", "--encoding", "utf-8", "--encoding", "Shift_JIS", "a.mid"},
       TextEncoding::kShiftJis},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    ASSERT_TRUE(parse(c.argv, &options, &error)) << error;
    EXPECT_EQ(options.encoding, c.encoding) << c.argv[1];
  }
  // A value missing at the end of the line and one left empty after "=" get the same message; an
  // unknown one is named in its own.
  struct Refused {
    std::vector<const char*> argv;
    const char* error;
  } refused[] = {
      {{"slgc", "a.mid", "--encoding"}, "--encoding needs shift-jis or utf-8"},
      {{"slgc", "--encoding", "latin1", "a.mid"}, "unknown encoding latin1 (shift-jis or utf-8)"},
      {{"slgc", "--encoding=", "a.mid"}, "--encoding needs shift-jis or utf-8"},
  };
  for (const Refused& c : refused) {
    Options options;
    std::string error;
    EXPECT_FALSE(parse(c.argv, &options, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace slg
