/*
 * Runs the parser on short argument lists and looks at the fields it fills or at the exact message
 * it fails with. The messages are compared word for word, so a change of wording in the parser
 * needs the same change here.
 */
#include "tools/quon-view/view_options.h"

#include <gtest/gtest.h>

namespace quon {

namespace {

Outcome parse(std::vector<const char*> argv, ViewOptions& options) {
  // The parser starts at index 1, so a program name has to fill index 0.
  argv.insert(argv.begin(), "quon-view");
  return parse_view_options(static_cast<int>(argv.size()), argv.data(), options);
}

TEST(ViewOptions, FilesAndTheRenderingOptions) {
  ViewOptions options;
  // The "--" itself is not kept as a file; it only lets "-odd.mid" through as a name.
  ASSERT_TRUE(parse({"A.MID", "--", "-odd.mid"}, options).ok());
  EXPECT_EQ(options.files, (std::vector<std::string>{"A.MID", "-odd.mid"}));
  EXPECT_TRUE(options.render.empty());
  ViewOptions render;
  ASSERT_TRUE(parse({"song.mid", "--bar", "12", "--render", "out.wav"}, render).ok());
  EXPECT_EQ(render.render, "out.wav");
  EXPECT_EQ(render.bar, 12);
  ViewOptions help;
  ASSERT_TRUE(parse({"--help"}, help).ok());
  EXPECT_TRUE(help.help);
}

TEST(ViewOptions, AWrongCommandLineSaysWhatIsWrong) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{}, "no file given"},
      {{"-x", "a.mid"}, "unknown option -x"},
      {{"a.mid", "--render"}, "--render needs a WAV file name"},
      {{"--render", "o.wav", "a.mid", "b.mid"}, "--render writes one file at a time"},
      {{"--render", "o.wav", "--bar", "0", "a.mid"}, "--bar needs a bar number from 1"},
      {{"--render", "o.wav", "--bar", "x", "a.mid"}, "--bar needs a bar number from 1"},
      {{"--bar", "2", "a.mid"}, "--bar goes with --render"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, because the parser appends to files and resets nothing.
    ViewOptions options;
    EXPECT_EQ(parse(c.args, options).message(), c.message);
  }
}

}  // namespace

}  // namespace quon
