/*
 * These tests run merge_selection on texts in a scratch directory and judge it by the files left
 * behind, the lines the talk recorded and, in some, the returned result. A test writes its texts,
 * makes inputs of their names with select(), sets the talk's answers and only then runs the merge.
 * Whether this run made a text is kept in two places: the input's text_made, and a list outside
 * the fixture that note_run_text() fills and remove_run_texts() works through. Tests about an
 * ending after the merge need both.
 */
#include "merge/merge_run.h"

#include <gtest/gtest.h>

#include "host/run_texts.h"
#include "merge/merge_test_fixture.h"

namespace quon {
namespace {

TEST(MergeRun, WithTheMergerOffNothingIsShownOrRead) {
  MergeFixture f;
  f.text("A.SLG", format1_text(480, 2));
  f.select({"A.SLG", "B.SLG"});
  f.state.switches.merger = SwitchState::kOff;
  // merge_selection clears this flag right after it has looked at the switch, so finding it still
  // set proves that the call returned before that.
  f.state.aborted = true;
  RecordingTalk talk;
  merge_selection(f.state, talk);
  EXPECT_TRUE(talk.told.empty());
  EXPECT_TRUE(f.state.aborted);
}

TEST(MergeRun, NoAtTheQuestionLeavesOnlyTheTextsTheUserHad) {
  for (GoOnAnswer answer : {GoOnAnswer::kNo, GoOnAnswer::kEscape}) {
    MergeFixture f;
    f.text("B.SLG", format1_text(480, 3));
    // Taken while only the user's B.SLG is there: equality at the end asks both that A.SLG is gone
    // and that B.SLG has the same bytes.
    auto before = f.snapshot();
    f.text("A.SLG", format1_text(480, 2));  // made by this run's conversion
    note_run_text(f.dir / "A.SLG");
    f.select({"A.SLG", "B.SLG"}, {true, false});
    RecordingTalk talk;
    talk.go_on_answer = answer;
    merge_selection(f.state, talk);
    EXPECT_TRUE(f.state.aborted);
    EXPECT_EQ(talk.told.back(), "ask 480");
    EXPECT_EQ(f.snapshot(), before);  // the run's own text is gone, the user's as it was
    // Settled: an ending later removes nothing, not even a new file of that name.
    f.text("A.SLG", format1_text(480, 2));
    // The decline must have emptied the list of run texts; with A.SLG's path still on it, the file
    // just written would go.
    remove_run_texts();
    EXPECT_TRUE(f.exists("A.SLG"));
  }
}

TEST(MergeRun, AMarkedFileThatIsGoneIsToldBeforeTheQuestion) {
  MergeFixture f;
  f.text("A.SLG", format1_text(480, 2));
  f.text("C.SLG", format1_text(480, 2));
  f.text("D.MID", {"MThd"});  // its text was not made: passed over without a word, as before
  f.select({"A.SLG", "B.MID", "C.SLG", "D.MID"});
  RecordingTalk talk;
  talk.go_on_answer = GoOnAnswer::kNo;
  merge_selection(f.state, talk);
  // The numbers are the verdict's enum value, the format and the timebase. The question carries
  // the timebase of the check's reference, 480 here.
  EXPECT_EQ(talk.told,
            (std::vector<std::string>{"check", "file A.SLG", "verdict 0 1 480", "gone B.MID",
                                      "file C.SLG", "verdict 0 1 480", "ask 480"}));
  // The whole directory gone: every file is told, then the question.
  f.select({"X.MID", "Y.SLG"});
  // The talk goes on collecting from run to run, so the first run's lines are dropped. With no
  // text found, the reference timebase stays 0, hence "ask 0".
  talk.told.clear();
  merge_selection(f.state, talk);
  EXPECT_EQ(talk.told, (std::vector<std::string>{"check", "gone X.MID", "gone Y.SLG", "ask 0"}));
}

TEST(MergeRun, TheResultSaysHowFarTheMergeCame) {
  enum class Setting { kAsIs, kMergerOff, kNoWorkDirectory };
  using enum Setting;
  struct Case {
    const char* name;
    // Each letter becomes one text: "AB" writes A.SLG and B.SLG, while "B" leaves the selected
    // A.SLG absent, so that one text is found.
    std::string texts;  // of the inputs A and B, those that exist
    Setting setting;
    bool go_on;
    bool plan;  // stop after linking
    MergeEnd end;
    std::string base_name;
  } cases[] = {
      {"merger off", "AB", kMergerOff, true, false, MergeEnd::kSwitchedOff, ""},
      {"declined", "AB", kAsIs, false, false, MergeEnd::kDeclined, ""},
      {"no text", "", kAsIs, true, false, MergeEnd::kNothingFound, ""},
      {"no pieces", "AB", kNoWorkDirectory, true, false, MergeEnd::kFailed, ""},
      {"plan", "AB", kAsIs, true, true, MergeEnd::kLinked, "SMFmerge."},
      {"plan of one", "B", kAsIs, true, true, MergeEnd::kLinked, "SMFmerge."},
      {"merged", "AB", kAsIs, true, false, MergeEnd::kCompleted, "SMFmerge."},
      {"one", "B", kAsIs, true, false, MergeEnd::kCompleted, "B."},
  };
  for (const Case& c : cases) {
    MergeFixture f;
    for (char name : c.texts) f.text(std::string(1, name) + ".SLG", format1_text(480, 2));
    f.select({"A.SLG", "B.SLG"});
    if (c.setting == kMergerOff) f.state.switches.merger = SwitchState::kOff;
    // Nothing makes this directory, so no piece can be written and dissolve_and_link takes its
    // failure path.
    if (c.setting == kNoWorkDirectory) f.state.temp_dir = f.dir.path() + "/no-such-directory/";
    RecordingTalk talk;
    talk.go_on_answer = c.go_on ? GoOnAnswer::kYes : GoOnAnswer::kNo;
    // With this answer a completed merge deletes its merged text, which is why SMFmerge.SLG may
    // remain only where the run stopped after linking.
    talk.keep_text = false;
    MergeOptions options;
    options.stop_after_linking = c.plan;
    MergeResult result = merge_selection(f.state, talk, options);
    EXPECT_EQ(result.end, c.end) << c.name;
    // kNoText is the default of MergeResult; a run that ends before complete_merge still carries
    // it.
    EXPECT_EQ(result.completion,
              c.end == MergeEnd::kCompleted ? MergeCompletion::kWritten : MergeCompletion::kNoText)
        << c.name;
    EXPECT_EQ(result.base_name, c.base_name) << c.name;
    EXPECT_EQ(result.failure.empty(), c.end != MergeEnd::kFailed) << c.name;
    EXPECT_EQ(f.exists("SMFmerge.SLG"), c.end == MergeEnd::kLinked) << c.name;
    // The pieces are looked for in the fixture's own "work", also in the case whose state names
    // another directory.
    EXPECT_TRUE(f.pieces().empty()) << c.name;
  }
}

TEST(MergeRun, AStopBetweenDissolvingAndLinkingLeavesNoPieces) {
  // The Stop comes while the last text is dissolved; the merge honours it before linking.
  class StoppingAtTheLastText : public RecordingTalk {
   public:
    explicit StoppingAtTheLastText(AppState& state) : state_(state) {}
    void dissolve_file(const MergePanel& panel) override {
      // The flag is set from inside dissolving, which still ends without an error;
      // dissolve_and_link reads the flag after that and discards the pieces instead of linking
      // them.
      if (panel.file_name == "B.SLG") state_.aborted = true;
    }

   private:
    // Refers to the fixture's state, so the fixture has to be declared before the talk and outlive
    // it.
    AppState& state_;
  };
  MergeFixture f;
  f.text("A.SLG", format1_text(480, 2));
  f.text("B.SLG", format1_text(480, 3));
  f.select({"A.SLG", "B.SLG"}, {true, false});
  StoppingAtTheLastText talk(f.state);
  MergeResult result = merge_selection(f.state, talk);
  EXPECT_EQ(result.end, MergeEnd::kStopped);
  EXPECT_TRUE(f.state.aborted);
  EXPECT_TRUE(f.pieces().empty());
  EXPECT_FALSE(f.exists("SMFmerge.SLG"));
  EXPECT_FALSE(f.exists("A.SLG"));  // this run's, dissolved before the Stop was honoured
  EXPECT_TRUE(f.exists("B.SLG"));
  // A failure would have added a "failed" line after the question.
  EXPECT_EQ(talk.told.back().substr(0, 4), "ask ");  // no failure told: the user stopped it
}

TEST(MergeRun, TwoFilesMergeIntoTheArrangeForm) {
  MergeFixture f;
  f.text("A.SLG", format1_text(480, 8));
  f.text("B.SLG", format1_text(480, 2));
  f.text("_tmp_007.003", {"old"});  // an unrelated file of the current directory stays
  // A piece name left in the work directory by an earlier run: the merge must clear it, while the
  // like-named file in the current directory is not its own.
  f.dir.file("work/_tmp_009.001", "left over\r\n");
  f.select({"A.SLG", "B.SLG"}, {true, false});
  RecordingTalk talk;
  talk.keep_text = false;
  merge_selection(f.state, talk);
  EXPECT_FALSE(f.state.aborted);
  EXPECT_TRUE(f.pieces().empty());  // pieces and leftovers are gone
  EXPECT_FALSE(f.exists("A.SLG"));  // made by this run: dissolved and deleted
  EXPECT_TRUE(f.exists("B.SLG"));   // the user's own: kept
  EXPECT_TRUE(f.exists("_tmp_007.003"));
  EXPECT_TRUE(f.exists("SMFmerge.MID"));
  EXPECT_FALSE(f.exists("SMFmerge.SLG"));  // not kept
  // Only the program part of the template runs, with the text and no options.
  EXPECT_EQ(f.lines_of("merger-args.txt"), (std::vector<std::string>{"SMFmerge.SLG"}));
}

TEST(MergeRun, TheArrangeFormLines) {
  MergeFixture f;
  f.text("A.SLG", format1_text(480, 8));
  f.text("B.SLG", format1_text(480, 2));
  f.select({"A.SLG", "B.SLG"});
  RecordingTalk talk;
  merge_selection(f.state, talk);
  // Song A's longest track ends at 8|4|000, so the next bar line is measure 9 and every measure of
  // B is raised by 8: 1 becomes 9, 2 becomes 10. Track 2 of A ends earlier, at 8|1|000, yet B's
  // track 2 also starts at 9, because the songs are joined as wholes and not track by track. The
  // blanks before the measures in the source texts are gone.
  EXPECT_EQ(f.lines_of("SMFmerge.SLG"), arrange_form(480, {
                                                              "@MTrk 1",
                                                              "1|1|000 @BEAT 4/4",
                                                              "1|1|000 @TEMPO 120",
                                                              "8|4|000 @EOT",
                                                              "9|1|000 @BEAT 4/4",
                                                              "9|1|000 @TEMPO 120",
                                                              "10|4|000 @EOT",
                                                              "@END",
                                                              "",
                                                              "@MTrk 2",
                                                              "1|1|000 01:NOTE C4 100   1|000",
                                                              "1|2|010 01:NOTE E4 100   0|240",
                                                              "8|1|000 @EOT",
                                                              "9|1|000 01:NOTE C4 100   1|000",
                                                              "9|2|010 01:NOTE E4 100   0|240",
                                                              "10|1|000 @EOT",
                                                              "@END",
                                                              "",
                                                          }));
  EXPECT_EQ(talk.told.back(),
            "completion " + f.state.drive_paths[f.state.current_drive] + "SMFmerge.SLG written");
}

TEST(MergeRun, OneFoundFileGoesToTheMergerAsItStands) {
  for (bool made : {false, true}) {
    MergeFixture f;
    f.text("ONLY.SLG", format1_text(480, 2));
    // GONE.SLG is never written, so one text is found and, with default options, dissolving and
    // linking are passed over.
    f.select({"ONLY.SLG", "GONE.SLG"}, {made, false});
    RecordingTalk talk;
    talk.keep_text = false;
    merge_selection(f.state, talk);
    EXPECT_TRUE(f.exists("ONLY.MID"));
    EXPECT_TRUE(f.pieces().empty());
    // "No" deletes the text only when this run made it; a text the user had stays.
    EXPECT_EQ(f.exists("ONLY.SLG"), !made);
  }
}

TEST(MergeRun, OneTextTheOptionsReshapeIsLinkedToo) {
  // The first case is the control: without an option that reshapes a single song the text keeps
  // its own name. A marker or the one-track layout alone is enough to send it through linking.
  struct Case {
    const char* name;
    bool markers;
    MergedLayout layout;
    std::string base_name;
  } cases[] = {
      {"as it stands", false, MergedLayout::kTracks, "ONLY."},
      {"a marker", true, MergedLayout::kTracks, "SMFmerge."},
      {"one track", false, MergedLayout::kOneTrack, "SMFmerge."},
  };
  for (const Case& c : cases) {
    MergeFixture f;
    f.text("ONLY.SLG", format1_text(480, 2));
    f.select({"ONLY.SLG"});
    RecordingTalk talk;
    MergeOptions options;
    options.markers = c.markers;
    options.layout = c.layout;
    MergeResult result = merge_selection(f.state, talk, options);
    EXPECT_EQ(result.end, MergeEnd::kCompleted) << c.name;
    // The base name shows the way taken: the merged name is set after linking, the input's own
    // name where the text went straight to the merger.
    EXPECT_EQ(result.base_name, c.base_name) << c.name;
    EXPECT_TRUE(f.pieces().empty()) << c.name;
  }
}

TEST(MergeRun, AFailedMergerKeepsTheText) {
  MergeFixture f;
  std::vector<std::string> failing = format1_text(480, 2);
  // The fixture's merger script looks for FAIL in the text and then exits with 1 without writing a
  // MID file.
  failing.push_back("; FAIL");
  f.text("ONLY.SLG", failing);
  f.select({"ONLY.SLG"}, {true});
  RecordingTalk talk;
  // This answer would let a text made by this run be deleted after a successful merge; here the
  // failure has to outweigh it.
  talk.keep_text = false;
  merge_selection(f.state, talk);
  // The blank in front matters: completion_keep_text appends " failed" to its line, whereas a line
  // from merge_failed begins with the word.
  EXPECT_NE(talk.told.back().find(" failed"), std::string::npos);
  EXPECT_TRUE(f.exists("ONLY.SLG"));
}

TEST(MergeRun, AnUnwritableWorkDirectoryStopsBeforeAnyTextIsDeleted) {
  MergeFixture f;
  f.text("A.SLG", format1_text(480, 2));
  f.text("B.SLG", format1_text(480, 2));
  // Puts A.SLG on the list that remove_run_texts() works through below; text_made in select() does
  // not do that. Its survival there shows that the failed merge has forgotten the list.
  note_run_text(f.dir / "A.SLG");
  f.select({"A.SLG", "B.SLG"}, {true, true});
  f.state.temp_dir = f.dir.path() + "/no-such-directory/";
  RecordingTalk talk;
  merge_selection(f.state, talk);
  EXPECT_TRUE(f.state.aborted);
  EXPECT_EQ(talk.told.back().substr(0, 7), "failed ");
  EXPECT_TRUE(f.exists("A.SLG"));
  EXPECT_TRUE(f.exists("B.SLG"));
  EXPECT_FALSE(f.exists("SMFmerge.SLG"));
  remove_run_texts();  // settled as they are: a later ending keeps them too
  EXPECT_TRUE(f.exists("A.SLG"));
}

// The Stop key ends the program between two steps; here the talk stops the merge there.
struct Stopped {};
// Ends a merge by an exception from the at-th call of between_steps, counted from 1. If the merge
// makes fewer calls than that, nothing is thrown and it runs to its end.
class StoppingTalk : public RecordingTalk {
 public:
  explicit StoppingTalk(int at) : at_(at) {}
  void between_steps() override {
    if (++steps_ == at_) throw Stopped{};
  }
  int steps() const { return steps_; }

 private:
  int at_;
  int steps_ = 0;
};

TEST(MergeRun, AStopAtAnyStepLeavesTheUsersFilesAsTheyWere) {
  // The loop needs no known number of steps: the stop moves one step further each round, on a
  // fresh fixture, until a run finishes without reaching it.
  for (int at = 1;; ++at) {
    MergeFixture f;
    f.text("A.SLG", format1_text(480, 2));
    // B.SLG is marked as made by this run, so it may vanish and is left out of the comparison. It
    // also differs in timebase and has no @BEAT line.
    f.text("B.SLG", format1_text(96, 3, false));
    f.text("C.SLG", format1_text(480, 1));
    f.select({"A.SLG", "B.SLG", "C.SLG"}, {false, true, false});
    auto before = f.snapshot();
    StoppingTalk talk(at);
    bool stopped = false;
    try {
      merge_selection(f.state, talk);
    } catch (const Stopped&) {
      stopped = true;
    }
    // The texts the user had are untouched whenever the program ends.
    for (const char* name : {"A.SLG", "C.SLG"}) {
      std::string path = f.dir / name;
      // A deleted file is missing from the new snapshot, and operator[] then yields an empty
      // string, which differs from the text's contents and fails the test.
      EXPECT_EQ(f.snapshot()[path], before[path]) << name << " at step " << at;
    }
    // Stands after the comparison, so that the run which was not stopped is checked as well.
    if (!stopped) break;
  }
}

}  // namespace
}  // namespace quon
