/*
 * Runs the conversion for real: a scratch directory is mounted as drive C, small shell scripts
 * stand in for the converters and the compiler, and the inputs are given by their DOS names. Each
 * script adds a line to a log, which the scripted talk moves into one string together with the
 * overwrite questions, so comparing that string checks which tools ran, what was asked and in what
 * order. File contents name their source, and a snapshot taken before the run shows whether the
 * user's files survived. Answers must be queued before the run starts.
 */
#include "convert/conversion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convert/file_kinds.h"
#include "host/host_command.h"
#include "host/process.h"
#include "host/run_texts.h"
#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

// A file that can't be opened gives an empty string, so a missing file and an empty one look the
// same here.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The user, as the conversion sees them: answers from a script, and a record of what was asked
// and of what the tools said they did (each test tool appends one line to a log as it runs).
// How the events write an overwrite answer, in the order of its values.
std::string code(OverwriteAnswer answer) {
  // Indexed by the enum's numeric value, so a change to the order of OverwriteAnswer needs the
  // same change here.
  static const char* const kCodes[] = {"new", "this", "skip-this", "all", "skip-all", "abort"};
  return kCodes[static_cast<int>(answer)];
}

// Tool lines and questions go into the same string, each ending in a blank. A replaced file thus
// reads "ask A.RCP>A.MID(new)=this conv A.RCP ", which also proves that the question came before
// the tool.
class ScriptedTalk : public UserTalk {
 public:
  std::string log_path;
  std::deque<OverwriteAnswer> answers;
  std::string events;
  std::vector<ToolRun> runs;
  int steps = 0;

  // Runs the command in the host directory it was given, then collects what the script logged. The
  // status goes back unchanged.
  int run_tool(const ToolRun& run) override {
    runs.push_back(run);
    int status = run_host_command(run.command_line, run.host_directory);
    std::string said = read_file(log_path);
    // Empties the log after reading it; otherwise the next run would report this tool's line a
    // second time.
    std::ofstream(log_path, std::ios::trunc).flush();
    for (char& c : said) c = c == '\n' ? ' ' : c;
    events += said;
    return status;
  }
  void between_steps() override { ++steps; }
  // Writes the answer twice: in parentheses as it came in, which shows what the run carried over
  // from the last question, and after "=" as it goes out.
  void confirm_overwrite(std::string_view source, std::string_view target,
                         OverwriteAnswer& answer) override {
    events += "ask " + std::string(source) + ">" + std::string(target) + "(" + code(answer) + ")=";
    if (answers.empty()) {
      // An abort ends the run at once, so an unexpected question fails the test without replacing
      // anything more.
      ADD_FAILURE() << "asked more often than the test expected";
      answer = OverwriteAnswer::kAbort;
    } else {
      answer = answers.front();
      answers.pop_front();
    }
    events += code(answer) + " ";
  }
};

class Conversion : public ::testing::Test {
 protected:
  ScratchDirectory work;   // the listed directory, drive C's root
  // Kept apart from the listed directory, so the scripts and the log don't turn up in files().
  ScratchDirectory tools;  // the test's converters and compiler, and their log
  AppState state;
  ScriptedTalk talk;

  void SetUp() override {
    std::string error;
    ASSERT_EQ(start_dos_machine(state.machine, ("C=" + work.path()).c_str(), work.path(), error),
              0);
    // Drives count from 1, so 3 is C. conversion_directory takes this entry before it looks at the
    // DOS view's own current drive.
    state.current_drive = 3;
    state.drive_paths[3] = "C:\\";
    for (SwitchState* s : {&state.switches.merger, &state.switches.compiler, &state.switches.rcp,
                           &state.switches.sng, &state.switches.mm2}) {
      *s = SwitchState::kOn;
    }
    talk.log_path = tools / "log";
    std::string log = shell_quote(talk.log_path);
    // Converters write base + ".MID" from the real name's stem ($x), the compiler base + ".SLG".
    state.tool_commands.rcp_command =
        tool("rcp", "echo \"conv $1\" >> " + log + "\nprintf 'MThd-from-%s' \"$1\" > \"$2.MID\"\n");
    // Logs its run but writes no SMF, as a converter that fails would.
    state.tool_commands.sng_command = tool("sng", "echo \"nothing $1\" >> " + log + "\n");
    // An empty template expands to an empty command line, which run_tool_here turns down before
    // the talk hears of it.
    state.tool_commands.mm2_command = "";
    // Puts its prefix before the SMF's contents, so a text made from a converted A.RCP reads
    // "SLG-of-MThd-from-A.RCP" and shows both stages.
    state.tool_commands.compile_command =
        tool("mid", "echo \"compile $1\" >> " + log +
                        "\n{ printf 'SLG-of-'; cat \"$1\"; } > \"$2.SLG\"\n");
  }

  std::string tool(const std::string& name, const std::string& body) {
    std::string path = tools.file(name, "#!/bin/sh\n" + body);
    // The command names the script itself as the program, so the file has to be executable.
    chmod(path.c_str(), 0755);
    return shell_quote(path) + " $c $x";
  }

  // The inputs by their DOS names, in this order.
  void mark(const std::vector<std::string>& names) {
    // Starts from fresh inputs, so no mark of an earlier run, such as text_made, carries over. The
    // kind is left unset: the conversion goes by the extension alone.
    state.inputs.clear();
    for (const std::string& name : names) {
      EngineInput input;
      size_t dot = name.find('.');
      input.base_name = name.substr(0, dot);
      // A name without a dot, such as "README", is all base name and has an empty extension.
      input.extension = dot == std::string::npos ? "" : name.substr(dot + 1);
      input.shown_name = name;
      state.inputs.push_back(input);
    }
  }

  // Marks the names, converts the selection and returns what the directory held before.
  std::map<std::string, std::string> convert(const std::vector<std::string>& names) {
    std::map<std::string, std::string> before = files();
    mark(names);
    convert_selection(state, talk);
    return before;
  }

  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(work.path())) {
      found[entry.path().filename().string()] = read_file(entry.path().string());
    }
    return found;
  }

  // Every file that was there keeps its contents, except those named.
  void expect_kept(const std::map<std::string, std::string>& before,
                   const std::set<std::string>& changed = {}) {
    // Looks only at files that were there before. A file the run added goes unnoticed, which is
    // why some tests also compare the number of files.
    std::map<std::string, std::string> now = files();
    for (const auto& [name, contents] : before) {
      if (changed.count(name) != 0) continue;
      // Stops this helper at the first missing file, but the test that called it goes on.
      ASSERT_TRUE(now.count(name) != 0) << name << " was deleted";
      EXPECT_EQ(now[name], contents) << name << " was changed";
    }
  }

  // The inputs whose SLG text this run made, which the merge may delete.
  std::vector<std::string> made() const {
    // Gives the names of the inputs, not of the texts: "A.RCP" here means that A.SLG was made.
    std::vector<std::string> names;
    for (const EngineInput& input : state.inputs) {
      if (input.text_made) names.push_back(input.shown_name);
    }
    return names;
  }
  std::vector<std::string> kept() const {
    std::vector<std::string> names;
    for (const EngineInput& input : state.inputs) names.push_back(input.shown_name);
    return names;
  }
};

TEST_F(Conversion, KindsFollowTheExtensionAndTheSwitch) {
  SwitchSet on;
  for (int i = 0; i < kSwitchCount; ++i) switch_at(on, i) = SwitchState::kOn;
  struct Case {
    const char* extension;
    FileKind on;
    int needed;  // switch index that must be on
  };
  // The last entries are near misses that a plain substring search would accept: "RC" and "CP" lie
  // inside "RCP", "G3" begins "G36", and "P R" spans the end of "MCP" and the start of "R36".
  const std::vector<Case> cases = {
      {"RCP", FileKind::kRcpGroup, 2}, {"MCP", FileKind::kRcpGroup, 2},
      {"R36", FileKind::kRcpGroup, 2}, {"G36", FileKind::kRcpGroup, 2},
      {"G18", FileKind::kRcpGroup, 2}, {"SNG", FileKind::kSng, 3},
      {"MM2", FileKind::kMm2Group, 4}, {"MMC", FileKind::kMm2Group, 4},
      {"SEQ", FileKind::kMm2Group, 4}, {"MID", FileKind::kSmf, 1},
      {"SLG", FileKind::kSlgText, 0},  {"TXT", FileKind::kNone, -1},
      {"", FileKind::kNone, -1},       {"rcp", FileKind::kNone, -1},
      {"MI", FileKind::kNone, -1},     {"RC", FileKind::kNone, -1},
      {"CP", FileKind::kNone, -1},     {"P R", FileKind::kNone, -1},
      {"G3", FileKind::kNone, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file_kind(c.extension, on, "SLG"), c.on) << c.extension;
    if (c.needed < 0) continue;
    // A switch that is not available must count as off, just like one the user turned off.
    for (SwitchState off : {SwitchState::kOff, SwitchState::kNotAvailable}) {
      SwitchSet without = on;
      switch_at(without, c.needed) = off;
      EXPECT_EQ(file_kind(c.extension, without, "SLG"), FileKind::kNone) << c.extension;
    }
  }
  // The text extension is a setting, so "TXT", no kind above, becomes SLG text when it is the one
  // configured.
  EXPECT_EQ(file_kind("TXT", on, "TXT"), FileKind::kSlgText);
}

TEST_F(Conversion, FilterKeepsWhatAStageTakesInMarkingOrder) {
  mark({"E.SLG", "A.RCP", "C.TXT", "B.SNG", "README", "D.MID"});
  state.switches.sng = SwitchState::kOff;
  EXPECT_EQ(filter_processable(state), Processable::kSomeLeft);
  // B.SNG goes because its switch is off, C.TXT and README because they have no kind at all.
  EXPECT_EQ(kept(), (std::vector<std::string>{"E.SLG", "A.RCP", "D.MID"}));
  // The kind has to move along with its input when the gaps close up.
  EXPECT_EQ(state.inputs[1].kind, FileKind::kRcpGroup);

  // Only kinds whose switches are off: nothing is left and the filer stays.
  mark({"B.SNG", "C.TXT"});
  EXPECT_EQ(filter_processable(state), Processable::kNothingLeft);
  EXPECT_TRUE(state.inputs.empty());
}

TEST_F(Conversion, AForeignFileBecomesTextAndItsSmfGoesWithTheMergeOn) {
  work.file("A.RCP", "rcp A");
  work.file("B.MID", "user's B");
  auto before = convert({"A.RCP", "B.MID"});
  EXPECT_EQ(talk.events, "conv A.RCP compile A.MID compile B.MID ");
  EXPECT_FALSE(state.aborted);
  // Counted per input, not per tool: three tools ran for two files.
  EXPECT_EQ(talk.steps, 2);
  EXPECT_EQ(made(), (std::vector<std::string>{"A.RCP", "B.MID"}));
  auto now = files();
  EXPECT_EQ(now.count("A.MID"), 0u);
  EXPECT_EQ(now["A.SLG"], "SLG-of-MThd-from-A.RCP");
  EXPECT_EQ(now["B.SLG"], "SLG-of-user's B");
  // B.MID must survive although it was compiled: no converter made it in this run, so it is not an
  // SMF in between.
  expect_kept(before);
}

TEST_F(Conversion, TheTextsItMakesForTheMergeGoIfTheProgramEndsBeforeTheMerge) {
  work.file("A.RCP", "rcp A");
  work.file("B.MID", "user's B");
  work.file("B.SLG", "user's B text");
  work.file("C.MID", "user's C");
  talk.answers = {OverwriteAnswer::kSkipThis};
  // The noted texts are kept outside the fixture's state, so any left by an earlier test are
  // dropped first.
  forget_run_texts();
  convert({"A.RCP", "B.MID", "C.MID"});
  ASSERT_FALSE(state.aborted);
  remove_run_texts();  // as an ending signal or an exit does
  auto now = files();
  EXPECT_EQ(now.count("A.SLG"), 0u);
  EXPECT_EQ(now.count("C.SLG"), 0u);
  // This text was there before the run and so was never noted for removal.
  EXPECT_EQ(now["B.SLG"], "user's B text");
  EXPECT_EQ(now["C.MID"], "user's C");
}

TEST_F(Conversion, EveryExtensionOfTheRcpGroupGoesToItsConverter) {
  const std::vector<std::string> names = {"A.RCP", "B.MCP", "C.R36", "D.G36", "E.G18"};
  for (const std::string& name : names) work.file(name, "rcp " + name);
  convert(names);
  EXPECT_EQ(talk.events,
            "conv A.RCP compile A.MID conv B.MCP compile B.MID conv C.R36 compile C.MID "
            "conv D.G36 compile D.MID conv E.G18 compile E.MID ");
  EXPECT_EQ(made(), names);
  // What each run is for, and the host files it reads and makes.
  ASSERT_EQ(talk.runs.size(), 10u);
  EXPECT_EQ(talk.runs[4].step, ToolStep::kConvert);
  EXPECT_EQ(talk.runs[4].source, work / "C.R36");
  EXPECT_EQ(talk.runs[4].target, work / "C.MID");
  EXPECT_EQ(talk.runs[5].step, ToolStep::kCompile);
  EXPECT_EQ(talk.runs[5].source, work / "C.MID");
  EXPECT_EQ(talk.runs[5].target, work / "C.SLG");
  EXPECT_EQ(talk.runs[5].host_directory, work.path());
}

TEST_F(Conversion, WithTheMergeOffTheSmfStaysAndTheTextIsNotTheMerges) {
  work.file("A.RCP", "rcp A");
  state.switches.merger = SwitchState::kOff;
  auto before = convert({"A.RCP"});
  EXPECT_EQ(talk.events, "conv A.RCP compile A.MID ");
  EXPECT_TRUE(made().empty());
  auto now = files();
  // With the merger off the SMF is a result in its own right and is not deleted after compiling.
  EXPECT_EQ(now["A.MID"], "MThd-from-A.RCP");
  EXPECT_EQ(now["A.SLG"], "SLG-of-MThd-from-A.RCP");
  expect_kept(before);
}

TEST_F(Conversion, AnExistingTextSkippedForThisFileIsLeftAndNotTheMerges) {
  work.file("B.MID", "user's B");
  work.file("B.SLG", "user's text");
  work.file("C.MID", "user's C");
  talk.answers = {OverwriteAnswer::kSkipThis};
  auto before = convert({"B.MID", "C.MID"});
  // C has no text yet, so it is compiled without a question.
  EXPECT_EQ(talk.events, "ask B.MID>B.SLG(new)=skip-this compile C.MID ");
  EXPECT_EQ(made(), (std::vector<std::string>{"C.MID"}));
  expect_kept(before);
}

TEST_F(Conversion, OverwriteAllAtTheFirstAsksNoMoreInTheRun) {
  for (const char* base : {"A", "B", "C"}) {
    work.file(std::string(base) + ".RCP", std::string("rcp ") + base);
    work.file(std::string(base) + ".MID", "old smf");
    work.file(std::string(base) + ".SLG", "old text");
  }
  // One answer has to serve six conflicts, an SMF and a text for each of three files; a second
  // question would fail the test.
  talk.answers = {OverwriteAnswer::kOverwriteAll};
  auto before = convert({"A.RCP", "B.RCP", "C.RCP"});
  EXPECT_EQ(talk.events,
            "ask A.RCP>A.MID(new)=all conv A.RCP compile A.MID conv B.RCP compile B.MID "
            "conv C.RCP compile C.MID ");
  // Replaced on the user's word, not made by this run: kept, and not the merge's to delete.
  EXPECT_TRUE(made().empty());
  auto now = files();
  EXPECT_EQ(now["C.MID"], "MThd-from-C.RCP");
  EXPECT_EQ(now["C.SLG"], "SLG-of-MThd-from-C.RCP");
  expect_kept(before, {"A.MID", "B.MID", "C.MID", "A.SLG", "B.SLG", "C.SLG"});
}

TEST_F(Conversion, ThisFileAnswersAskAgainWithTheCursorOnTheLastChoice) {
  work.file("A.RCP", "rcp A");
  work.file("A.MID", "user's A");
  work.file("B.RCP", "rcp B");
  work.file("B.MID", "user's B");
  work.file("B.SLG", "user's B text");
  talk.answers = {OverwriteAnswer::kOverwriteThis, OverwriteAnswer::kSkipThis,
                  OverwriteAnswer::kOverwriteThis};
  auto before = convert({"A.RCP", "B.RCP"});
  // Skipping B.MID skips only its converter. The compiler step still follows and reads the user's
  // own B.MID, so B.SLG ends up as "SLG-of-user's B".
  EXPECT_EQ(talk.events,
            "ask A.RCP>A.MID(new)=this conv A.RCP compile A.MID "
            "ask B.RCP>B.MID(this)=skip-this ask B.MID>B.SLG(skip-this)=this compile B.MID ");
  EXPECT_EQ(made(), (std::vector<std::string>{"A.RCP"}));
  auto now = files();
  EXPECT_EQ(now["A.MID"], "MThd-from-A.RCP");  // replaced on the user's word, so kept
  EXPECT_EQ(now["B.SLG"], "SLG-of-user's B");
  expect_kept(before, {"A.MID", "B.SLG"});
}

TEST_F(Conversion, AbortAtTheSecondOfThreeStopsAtOnce) {
  for (const char* base : {"A", "B", "C"}) {
    work.file(std::string(base) + ".RCP", std::string("rcp ") + base);
    work.file(std::string(base) + ".MID", std::string("user's ") + base);
  }
  work.file("C.SLG", "user's C text");
  talk.answers = {OverwriteAnswer::kOverwriteThis, OverwriteAnswer::kAbort};
  auto before = convert({"A.RCP", "B.RCP", "C.RCP"});
  EXPECT_TRUE(state.aborted);
  EXPECT_EQ(talk.events,
            "ask A.RCP>A.MID(new)=this conv A.RCP compile A.MID ask B.RCP>B.MID(this)=abort ");
  // A was finished before the abort, so its mark and its text stay.
  EXPECT_EQ(made(), (std::vector<std::string>{"A.RCP"}));
  EXPECT_EQ(files()["A.SLG"], "SLG-of-MThd-from-A.RCP");
  expect_kept(before, {"A.MID"});
  // What an abort leaves converted is the user's from then on: no ending removes it.
  remove_run_texts();
  EXPECT_EQ(files()["A.SLG"], "SLG-of-MThd-from-A.RCP");

  // The next run starts afresh: nothing asked yet, not aborted.
  talk.events.clear();
  talk.answers = {OverwriteAnswer::kSkipAll};
  convert({"C.RCP"});
  EXPECT_FALSE(state.aborted);
  // C.SLG exists too, but skip-all already covers it and no second question appears.
  EXPECT_EQ(talk.events, "ask C.RCP>C.MID(new)=skip-all ");
  expect_kept(before, {"A.MID"});
}

TEST_F(Conversion, AbortAtATextQuestionEndsTheRunBeforeTheNextFile) {
  work.file("A.MID", "user's A");
  work.file("A.SLG", "user's A text");
  work.file("B.RCP", "rcp B");
  talk.answers = {OverwriteAnswer::kAbort};
  auto before = convert({"A.MID", "B.RCP"});
  EXPECT_TRUE(state.aborted);
  EXPECT_EQ(talk.events, "ask A.MID>A.SLG(new)=abort ");
  // B.RCP was never reached, so no new file may appear.
  EXPECT_EQ(files().size(), before.size());
  expect_kept(before);
}

TEST_F(Conversion, SkipAllSkipsLaterConflictsButStillMakesMissingTexts) {
  work.file("A.RCP", "rcp A");
  work.file("A.MID", "user's A");
  work.file("B.RCP", "rcp B");
  work.file("B.MID", "user's B");
  work.file("B.SLG", "user's B text");
  talk.answers = {OverwriteAnswer::kSkipAll};
  auto before = convert({"A.RCP", "B.RCP"});
  // A.SLG is missing, so there is no conflict to skip and it is made from the user's A.MID. B has
  // both files and runs nothing.
  EXPECT_EQ(talk.events, "ask A.RCP>A.MID(new)=skip-all compile A.MID ");
  EXPECT_EQ(made(), (std::vector<std::string>{"A.RCP"}));
  expect_kept(before);
}

TEST_F(Conversion, AConverterThatWritesNothingLeavesNoTextAndNoQuestion) {
  work.file("A.SNG", "sng A");
  work.file("A.SLG", "user's A text");  // never asked about: there is no SMF to make it from
  auto before = convert({"A.SNG"});
  EXPECT_EQ(talk.events, "nothing A.SNG ");
  EXPECT_TRUE(made().empty());
  EXPECT_FALSE(state.aborted);
  EXPECT_EQ(files().size(), before.size());
  expect_kept(before);
}

TEST_F(Conversion, TextsAreLeftAloneAndAToolWithoutATemplateRunsNothing) {
  work.file("A.SLG", "user's A text");
  work.file("B.MM2", "mm2 B");
  auto before = convert({"A.SLG", "B.MM2"});
  // A.SLG is neither foreign nor an SMF, so no stage takes it. B.MM2 has a converter but an empty
  // template, and without a B.MID there is nothing to compile.
  EXPECT_EQ(talk.events, "");
  EXPECT_TRUE(made().empty());
  EXPECT_EQ(files().size(), before.size());
  expect_kept(before);
}

TEST_F(Conversion, HostNamesThatAreNoDosNamesGoThroughTheirAliases) {
  work.file("b.rcp", "rcp b");
  work.file("it's (1);x.rcp", "rcp odd");
  auto before = files();
  // The alias of the odd name is looked up in the listing, so the test doesn't depend on how
  // aliases are formed.
  std::vector<DosEntry> listed;
  ASSERT_EQ(list_host_directory(work.path(), listed), 0);
  std::string odd;
  for (const DosEntry& e : listed) {
    if (e.host_name == "it's (1);x.rcp") odd = e.dos_name;
  }
  ASSERT_FALSE(odd.empty());
  mark({"B.RCP", odd});
  convert_selection(state, talk);
  // The blank, quote, brackets and semicolon must reach the script as one argument, so this also
  // checks the quoting for the shell.
  EXPECT_EQ(talk.events, "conv b.rcp compile b.MID conv it's (1);x.rcp compile it's (1);x.MID ");
  EXPECT_EQ(made().size(), 2u);
  auto now = files();
  EXPECT_EQ(now.count("b.MID"), 0u);
  EXPECT_EQ(now.count("it's (1);x.MID"), 0u);
  EXPECT_EQ(now["b.SLG"], "SLG-of-MThd-from-b.rcp");
  EXPECT_EQ(now["it's (1);x.SLG"], "SLG-of-MThd-from-it's (1);x.rcp");
  expect_kept(before);
}

TEST_F(Conversion, WithoutAMountedCurrentDriveNoToolRuns) {
  work.file("A.RCP", "rcp A");
  // state.current_drive still says C, so a directory for the macros is found; what stops the tool
  // is that the DOS view has no host directory to run it in.
  state.machine.current_drive = 4;  // D: has no mount
  auto before = convert({"A.RCP"});
  EXPECT_EQ(talk.events, "");
  EXPECT_EQ(files().size(), before.size());
  expect_kept(before);
}

}  // namespace
}  // namespace quon
