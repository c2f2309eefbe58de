/*
 * Feeds quon.cfg lines to the reader and checks what ends up in the state. The fixture's read()
 * passes lines one at a time to read_configuration_line and then calls finish_configuration, the
 * step that carries the tool sections' switches and commands into AppState. The fixture starts a
 * DOS machine and puts a program file in a scratch directory, so that program lookups meet real
 * files. The last two tests cover failures, one through a whole file and one line by line on a
 * bare state.
 */
#include "core/configuration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

constexpr SwitchState kOn = SwitchState::kOn;
constexpr SwitchState kOff = SwitchState::kOff;
constexpr SwitchState kNotAvailable = SwitchState::kNotAvailable;

class ConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = scratch_.file("bin/slgc", "#!/bin/sh\n");
    std::string error;
    // Drive C is the host's root, so an absolute host path taken from the environment can be
    // looked up as a DOS path.
    ASSERT_EQ(start_dos_machine(state_.machine, "C=/", scratch_.path(), error), 0) << error;
    setenv("QUON_TEST_BIN", (scratch_ / "bin").c_str(), 1);
  }

  // Reads the lines as the file would give them; the switches that the file does not name keep
  // what they were.
  void read(const std::vector<std::string>& lines) {
    // A new reader for each call starts in section 0 with an empty tool table; only the state
    // carries over from an earlier read().
    ConfigurationReader reader;
    for (const std::string& line : lines) {
      EXPECT_TRUE(read_configuration_line(state_, reader, line).ok()) << line;
    }
    // Until this call the results of @mid to @mm2 sit in the reader, and the state shows none of
    // them.
    finish_configuration(state_, reader);
  }

  ScratchDirectory scratch_;
  std::string program_;
  AppState state_;
};

// The compiler switch starts as on and must still end as not available: finishing writes the
// reader's tool table over the state even when no tool section was read. The merger and gm
// switches belong to @quon and change only when a line names them.
TEST_F(ConfigurationTest, OnlyCommentsLeaveToolsOffAndOtherSwitchesAsTheyWere) {
  state_.switches.merger = SwitchState::kOn;
  state_.switches.gm = SwitchState::kOff;
  state_.switches.compiler = SwitchState::kOn;
  read({"; quon.cfg", "", "   ", "  ; @mid [function] on"});
  EXPECT_EQ(state_.switches.compiler, SwitchState::kNotAvailable);
  EXPECT_EQ(state_.switches.rcp, SwitchState::kNotAvailable);
  EXPECT_EQ(state_.tool_commands.compile_command, "");
  EXPECT_EQ(state_.switches.merger, SwitchState::kOn);
  EXPECT_EQ(state_.switches.gm, SwitchState::kOff);
}

TEST_F(ConfigurationTest, FunctionAndFlagKeysReadTheWordOn) {
  struct Case {
    std::vector<std::string> lines;
    SwitchState SwitchSet::*which;
    SwitchState expected;
  } cases[] = {
      {{"@MID", "[FUNCTION] ON"}, &SwitchSet::compiler, kOn},
      {{"@mid", "[function] off"}, &SwitchSet::compiler, kOff},  // "off" holds no "on"
      {{"@rcp [function] on"}, &SwitchSet::rcp, kOn},            // tag and key share the line
      {{"@quon", "[gsflag] on ; the GS family"}, &SwitchSet::gs, kOn},
      {{"@quon", "[gsflag] ; on"}, &SwitchSet::gs, kOff},  // the comment is gone before the test
      {{"@quon", "[function]on"}, &SwitchSet::merger, kOn},
      {{"@quon", "[cmflag]  \x81\x40on"}, &SwitchSet::cm, kOn},
      {{"[function] on"}, &SwitchSet::merger, kNotAvailable},  // before any tag: ignored
  };
  for (const Case& c : cases) {
    // The state is renewed so that a switch set by one case cannot satisfy the next. That also
    // drops the DOS machine, which lives in the state, so it is started again.
    state_ = AppState{};
    std::string error;
    start_dos_machine(state_.machine, "C=/", scratch_.path(), error);
    read(c.lines);
    EXPECT_EQ(state_.switches.*c.which, c.expected) << c.lines.back();
  }
}

// The order of lines within a section decides. A [shell] line whose program is missing sets the
// switch to not available, and a later [function] line sets it anew: @sng goes from on to not
// available to off, while @rcp ends at not available.
TEST_F(ConfigurationTest, ProgramCheckTurnsMissingToolsOffUntilALaterFunctionLine) {
  read({"@mid", "[function] on", "[shell] %QUON_TEST_BIN%/slgc $c", "@rcp", "[function] on",
        "[shell] %QUON_TEST_BIN%/rcpcv $c", "@sng", "[function] on", "[shell] /nowhere/sngcv $c",
        "[function] off", "@mm2", "[shell] %QUON_TEST_BIN%/slgc $c"});
  EXPECT_EQ(state_.switches.compiler, SwitchState::kOn);
  EXPECT_EQ(state_.tool_commands.compile_command, program_ + " $c");
  EXPECT_EQ(state_.switches.rcp, SwitchState::kNotAvailable);  // its program is missing
  EXPECT_EQ(state_.switches.sng, SwitchState::kOff);           // missing, but set again afterwards
  EXPECT_EQ(state_.switches.mm2, SwitchState::kNotAvailable);  // no [function] line: not available
  EXPECT_EQ(state_.tool_commands.mm2_command, program_ + " $c");
}

TEST_F(ConfigurationTest, ProgramsAndWorkDirectoriesFromTheEnvironmentAreFoundWhateverTheirNames) {
  // Where quon may be installed or its work directory made: names a shell would read, a blank,
  // and characters Shift-JIS cannot spell or spells as something else.
  for (const char* place : {"bin$(touch${IFS}PWNED)", "My Programs/quon", "a;b", "it's", "(x)",
                            "josé", "Müller/😀", "bin¥"}) {
    state_ = AppState{};
    std::string error;
    start_dos_machine(state_.machine, "C=/", scratch_.path(), error);
    // The variable holds the plain host path, blanks and special characters included; the reader
    // has to turn it into something that can stand in a command line.
    std::string home = scratch_.directory(place);
    std::string slgc = scratch_.file(std::string(place) + "/slgc", "#!/bin/sh\n");
    setenv("QUON_T_HOME", home.c_str(), 1);
    read({"@quon", "[temp] %QUON_T_HOME%/", "[return] %QUON_T_HOME%/slgc $c", "@mid",
          "[function] on", "[shell] %QUON_T_HOME%/slgc $c"});
    EXPECT_EQ(state_.switches.compiler, kOn) << place;  // the program check found it
    const std::string& command = state_.tool_commands.compile_command;
    std::string host_path;
    // The program part is taken up to the first blank, so this holds for "My Programs/quon" only
    // if the stored path has no blank of its own.
    EXPECT_EQ(resolve_dos_path(state_.machine, command.substr(0, command.find(' ')), host_path), 0)
        << place;
    EXPECT_EQ(host_path, slgc);
    // The result 2 is expected because the work file does not exist yet; the host path is filled
    // in all the same, which is what creating the file needs.
    EXPECT_EQ(resolve_dos_path(state_.machine, state_.temp_dir + "_tmp_001.001", host_path), 2)
        << place;
    EXPECT_EQ(host_path, home + "/_tmp_001.001");
    // What follows the first blank must be exactly the argument, so a blank left over from the
    // directory name would show here.
    EXPECT_EQ(state_.return_command.substr(state_.return_command.find(' ')), " $c") << place;
  }
}

// The counterpart of the test before: "/bin/sh -e" begins with a real program, yet the value as a
// whole names no file, so it must not be turned into a path.
TEST_F(ConfigurationTest, AValueThatNamesNoPlaceKeepsItsWords) {
  // An editor with its options, as EDITOR often is: its words stay words.
  for (const char* editor : {"emacs -nw", "/bin/sh -e", "code --wait"}) {
    setenv("QUON_T_EDITOR", editor, 1);
    read({"@quon", "[editor] %QUON_T_EDITOR% $c"});
    EXPECT_EQ(state_.editor_command, std::string(editor) + " $c");
  }
}

// Each key has its own rule for where the value begins, and a key counts only in its own section:
// [shell] under @quon and [temp] under @mid leave the state alone, so temp_dir keeps the value
// read first.
TEST_F(ConfigurationTest, ValuesStartAfterTheirKeysAndKeepTheirCase) {
  read({"@quon", "[temp]X:\\Work\\", "[return]xPager $C", "[filer]   /bin/sh -i",
        "[editor] %QUON_TEST_BIN%/Edit $c ; the editor", "[shell] ignored here",
        "@mid [temp] /ignored/"});
  EXPECT_EQ(state_.temp_dir, "X:\\Work\\");      // taken whole
  EXPECT_EQ(state_.return_command, "Pager $C");  // loses its first character
  EXPECT_EQ(state_.filer_command, "/bin/sh -i");
  // The comment is gone together with the blank before it, and the capital E survives although
  // keys are matched in either case.
  EXPECT_EQ(state_.editor_command, scratch_ / "bin/Edit $c");
  EXPECT_EQ(state_.tool_commands.compile_command, "");
  EXPECT_EQ(state_.switches.compiler, SwitchState::kNotAvailable);
}

// The limit counts bytes, and the cut comes before the leading blank is dropped. The Japanese
// value has 400 bytes in two-byte characters; 255 is odd, so 127 whole characters or 254 bytes
// remain.
TEST_F(ConfigurationTest, LongValuesAreCutTo255BytesNeverInsideACharacter) {
  std::string long_value(300, 'a');
  std::string japanese;
  for (int i = 0; i < 200; ++i) japanese += "\x82\xA0";
  read({"@quon", "[temp]" + long_value, "[filer]" + japanese, "[editor] " + long_value});
  EXPECT_EQ(state_.temp_dir, std::string(255, 'a'));
  EXPECT_EQ(state_.filer_command.size(), 254u);             // the 255th byte would split あ
  EXPECT_EQ(state_.editor_command, std::string(254, 'a'));  // the blank was one of the 255
}

TEST_F(ConfigurationTest, AFileThatFailsIsNamedByItsHostPathAndTheLine) {
  unsetenv("QUON_UNSET_VARIABLE");
  const std::string file = scratch_.file(
      "My Config/quon.cfg", "@quon\r\n[gsflag] on\r\n[temp] %QUON_UNSET_VARIABLE%/\r\n");
  // The system reads it by its DOS path, where "My Config" is an alias.
  std::string directory;
  ASSERT_EQ(dos_path_of_host(state_.machine, scratch_ / "My Config/", directory), 0);
  // Makes sure that the DOS path really differs from the host path; otherwise the messages below
  // would not show that the name was translated back.
  ASSERT_NE(directory.find("\\MYCONF~1\\"), std::string::npos) << directory;
  struct Case {
    std::string name;
    std::string message;
  } cases[] = {
      {"quon.cfg",
       "%quon_unset_variable% : failed to get environment variable.  (" + file + " line 3)"},
      {"none.cfg", scratch_ / "My Config/none.cfg : not found."},
  };
  for (const Case& c : cases) {
    state_.config_path = directory + c.name;
    Outcome read = read_configuration_file(state_);
    EXPECT_EQ(read.message(), c.message);
  }
}

// Uses no fixture and no DOS machine, since these lines fail before a path matters. The messages
// carry no file name or line number here; those appear when the whole file is read. The variable's
// name is shown in lower case however it was written.
TEST(EnvironmentReferences, UnsetOrBadNamesFailWithTheirMessageAndChangeNothing) {
  unsetenv("QUON_UNSET_VARIABLE");
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"@quon [temp] %Quon_Unset_Variable%/x",
       "%quon_unset_variable% : failed to get environment variable."},
      {"@quon [temp] %%", "%% : not a name of an environment variable."},
      {"@quon [temp] %A=B%", "%a=b% : not a name of an environment variable."},
  };
  for (const Case& c : cases) {
    AppState state;
    ConfigurationReader reader;
    Outcome read = read_configuration_line(state, reader, c.line);
    EXPECT_FALSE(read.ok()) << c.line;
    EXPECT_EQ(read.message(), c.message);
    // A failed line must leave the setting untouched rather than store the part it could expand.
    EXPECT_EQ(state.temp_dir, "") << c.line;
  }
}

}  // namespace

}  // namespace quon
