/*
 * Checks build_host_command in two ways: by comparing the returned line, and by running it through
 * run_host_command and reading what a small script saw. The scripts write their arguments in
 * square brackets to args.out, so a name that the shell split or expanded changes the bracket
 * pattern. Host directories go through dos_path_of_host first, because the builder takes the DOS
 * view of a place and has to find the way back itself.
 */
#include "convert/tool_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "host/process.h"
#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

// A file that cannot be opened gives an empty text, so a script that wrote nothing shows up as a
// failed comparison.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Drive C is a scratch directory.
class BuildHostCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a machine
    // without its drive.
    ASSERT_EQ(
        start_dos_machine(state.machine, ("C=" + scratch.path()).c_str(), scratch.path(), error),
        0);
  }
  // Declared before state and therefore destroyed after it: the scratch object outlives the
  // machine mapped onto it.
  ScratchDirectory scratch;
  AppState state;
};

TEST_F(BuildHostCommand, HostileFileNamesReachTheToolAsOneArgument) {
  // The argument count comes first, then printf repeats its format for each argument. "plain.mid"
  // must give [3][plain.mid][--base][plain]; a name broken in two would raise the 3.
  std::string tool =
      scratch.file("show-args", "#!/bin/sh\nprintf '[%s]' \"$#\" \"$@\" > args.out\n");
  chmod(tool.c_str(), 0755);
  std::string dos_directory;
  ASSERT_EQ(dos_path_of_host(state.machine, scratch.path() + "/", dos_directory), 0);

  const char* names[] = {"a;touch PWNED.mid", "My Song's \"best\".mid", "new\nline.mid",
                         "$(touch PWNED2).mid", "plain.mid"};
  for (const char* name : names) {
    scratch.file(name, "MThd");
    std::vector<DosEntry> entries;
    ASSERT_EQ(list_host_directory(scratch.path(), entries), 0);
    std::string dos_name;
    // Files of earlier rounds are still in the directory, so the entry is picked by its real name.
    for (const DosEntry& entry : entries) {
      if (entry.host_name == name) dos_name = entry.dos_name;
    }
    ASSERT_FALSE(dos_name.empty()) << name;

    std::string line =
        build_host_command(state, 0, tool + " $c --base $x", dos_directory, dos_name);
    run_host_command(line, scratch.path());
    std::string base = std::string(name).substr(0, std::string(name).rfind('.'));
    EXPECT_EQ(read_file(scratch / "args.out"),
              "[3][" + std::string(name) + "][--base][" + base + "]")
        << line;
  }
  EXPECT_FALSE(std::filesystem::exists(scratch / "PWNED.mid"));
  EXPECT_FALSE(std::filesystem::exists(scratch / "PWNED2).mid"));
}

TEST_F(BuildHostCommand, TheProgramIsOneWordWhereverItLies) {
  // The program's directory as an environment value puts it into the template (the host path,
  // names Shift-JIS cannot hold by their 8.3 names), or written as a DOS path.
  std::string dos_directory;
  ASSERT_EQ(dos_path_of_host(state.machine, scratch.path() + "/", dos_directory), 0);
  scratch.file("song.mid", "MThd");
  // ${IFS} expands to blanks, so the first name holds a whole command without containing a literal
  // blank.
  for (const char* place : {"bin$(touch${IFS}PWNED)", "My Programs/quon", "a;b", "it's", "(x)",
                            "josé", "bin`touch PWNED`"}) {
    // $0 is printed too, which shows the path the shell really started the program by.
    std::string tool = scratch.file(std::string(place) + "/show-args",
                                    "#!/bin/sh\nprintf '[%s]' \"$0\" \"$@\" > args.out\n");
    chmod(tool.c_str(), 0755);
    std::string host_form, dos_form;
    ASSERT_TRUE(system_path_of_host(state.machine, tool, host_form)) << place;
    ASSERT_EQ(dos_path_of_host(state.machine, tool, dos_form), 0) << place;
    for (const std::string& program : {host_form, dos_form}) {
      std::string line = build_host_command(state, 0, program + " $c", dos_directory, "SONG.MID");
      // Both program forms expect the same text, so output left from the first would hide a second
      // one that never ran.
      std::filesystem::remove(scratch / "args.out");
      EXPECT_EQ(run_host_command(line, scratch.path()), 0) << line;
      EXPECT_EQ(read_file(scratch / "args.out"), "[" + tool + "][song.mid]") << line;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(scratch / "PWNED"));
}

TEST_F(BuildHostCommand, AProgramWordThatIsNoAbsolutePathIsTheShells) {
  // $HOME and ~ must come through unexpanded and unquoted, or the shell could no longer resolve
  // them.
  for (const char* program : {"vi", "./conv", "~/bin/ed", "$HOME/bin/ed"}) {
    EXPECT_EQ(build_host_command(state, 0, std::string(program) + " -x", "C:\\", ""),
              std::string(program) + " -x");
  }
}

TEST_F(BuildHostCommand, PlacesTakeHostValuesAndWordsAreQuoted) {
  scratch.file("Songs Dir/Real Name.mid");
  std::string dos_directory;
  ASSERT_EQ(dos_path_of_host(state.machine, scratch / "Songs Dir/", dos_directory), 0);
  state.command_words[1] = "A;B";
  state.switches.gm = SwitchState::kOn;
  // The blank in the directory and the semicolon in A;B call for quotes, while C: and 010 stay
  // bare. $p also loses the closing slash that the directory came in with.
  std::string line =
      build_host_command(state, 0, "tool $p $d $f $1 $c", dos_directory, "REALNA~1.MID");
  EXPECT_EQ(line, "tool '" + scratch.path() + "/Songs Dir' C: 010 'A;B' 'Real Name.mid'");
  // A file that is not there yet is named as the system wrote it.
  line = build_host_command(state, 0, "tool $c", dos_directory, "NEW.SLG");
  EXPECT_EQ(line, "tool NEW.SLG");
  // With marked files the file macros wait for the companion.
  line = build_host_command(state, 3, "tool $c $x", dos_directory, "REALNA~1.MID");
  EXPECT_EQ(line, "tool $c $x");
}

TEST_F(BuildHostCommand, TheParentEntryIsHandedOverAsItsOwnName) {
  scratch.directory("aud/m1");
  std::string dos_directory;
  ASSERT_EQ(dos_path_of_host(state.machine, scratch / "aud/m1/", dos_directory), 0);
  // ".." is the entry's 12-column name, not the parent's own name ("aud").
  EXPECT_EQ(build_host_command(state, 0, "ls $c", dos_directory, "..          "), "ls ..");
  // The last dot of ".." counts as the start of an extension, so $x is empty and nothing follows
  // the slash.
  EXPECT_EQ(build_host_command(state, 0, "ls $c/$x", dos_directory, ".."), "ls ../");
}

}  // namespace

}  // namespace quon
