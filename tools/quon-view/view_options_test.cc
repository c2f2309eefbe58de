/*
 * Checks the parsing of command lines and the choice of coding between option and environment,
 * through a helper that builds an argv from a list of words. The tables run each case on fresh
 * ViewOptions, so nothing carries over from one to the next. Failures are compared by their whole
 * message, so rewording one in the parser means changing it here.
 */
#include "tools/quon-view/view_options.h"

#include <gtest/gtest.h>

namespace quon {

namespace {

Outcome parse(std::vector<const char*> argv, ViewOptions& options) {
  // The parser starts at index 1, so a program name has to fill index 0. No null pointer ends the
  // array: the parser goes by argc alone.
  argv.insert(argv.begin(), "quon-view");
  return parse_view_options(static_cast<int>(argv.size()), argv.data(), options);
}

// The second command line puts its file before the options, which shows that a name does not end
// them.
TEST(ViewOptions, FilesAndTheRenderingOptions) {
  ViewOptions options;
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

// The third case gives both, and the option wins over a setting that is valid too. The names match
// in capitals as well as in small letters.
TEST(ViewOptions, AnEncodingIsChosenByTheOptionOrElseTheSetting) {
  struct Case {
    std::vector<const char*> args;
    std::string setting;
    CodingChoice coding;
  } cases[] = {
      {{"a.mid"}, "", CodingChoice::kAuto},
      {{"--encoding", "latin-1", "a.mid"}, "", CodingChoice::kLatin1},
      {{"--encoding=Shift-JIS", "a.mid"}, "utf-8", CodingChoice::kShiftJis},
      {{"a.mid"}, "UTF-8", CodingChoice::kUtf8},
  };
  for (const Case& c : cases) {
    ViewOptions options;
    ASSERT_TRUE(parse(c.args, options).ok());
    ASSERT_TRUE(take_coding_setting(c.setting, options).ok());
    EXPECT_EQ(options.coding, c.coding) << c.setting;
  }
  ViewOptions options;
  ASSERT_TRUE(parse({"a.mid"}, options).ok());
  EXPECT_EQ(take_coding_setting("koi8", options).message(),
            "QUON_VIEW_ENCODING is koi8: it takes auto, utf-8, shift-jis or latin-1");
}

// "0" is a whole number but below the first bar, while "x" fails as a number; both give one
// message. A value missing at the end of the line fails like a wrong one.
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
      {{"--encoding", "ebcdic", "a.mid"}, "--encoding takes auto, utf-8, shift-jis or latin-1"},
      {{"a.mid", "--encoding"}, "--encoding takes auto, utf-8, shift-jis or latin-1"},
  };
  for (const Case& c : cases) {
    ViewOptions options;
    EXPECT_EQ(parse(c.args, options).message(), c.message);
  }
}

}  // namespace

}  // namespace quon
