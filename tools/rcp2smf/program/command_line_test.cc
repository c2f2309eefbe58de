/*
 * Runs whole command lines through the parser and compares the options that result. The cases
 * cover options before and after names, the joined and separate forms of the output option, "-" as
 * a name, and names after "--".
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace rcp {
namespace {

TEST(CommandLine, OptionsMayStandOnEitherSideOfTheNames) {
  struct Case {
    // The program's name comes first because parsing starts at index 1.
    std::vector<const char*> argv;
    std::vector<std::string> files;
    std::string output;
    bool keep_muted;
    bool control_files;
  } cases[] = {
      {{"rcp2smf", "A.RCP", "B.G36"}, {"A.RCP", "B.G36"}, "", false, true},
      {{"rcp2smf", "--keep-muted", "A.RCP", "-o", "x.mid"}, {"A.RCP"}, "x.mid", true, true},
      {{"rcp2smf", "-ox.mid", "--no-control-files", "A.RCP"}, {"A.RCP"}, "x.mid", false, false},
      {{"rcp2smf", "--output=-", "-"}, {"-"}, "-", false, true},
      {{"rcp2smf", "--", "-odd.rcp"}, {"-odd.rcp"}, "", false, true},
  };
  for (const Case& c : cases) {
    Options options;
    EXPECT_EQ(parse_command_line(static_cast<int>(c.argv.size()), c.argv.data(), options), "");
    EXPECT_EQ(options.files, c.files);
    EXPECT_EQ(options.output, c.output);
    EXPECT_EQ(options.keep_muted, c.keep_muted);
    EXPECT_EQ(options.control_files, c.control_files);
  }
}

}  // namespace
}  // namespace rcp
