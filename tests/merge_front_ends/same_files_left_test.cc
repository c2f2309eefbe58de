// A merge that fails, run through the full screen's talk (on the in-memory grid) and through
// quon-merge's plain talk, leaves the same files behind: the failure handling is the merge's own,
// not a front end's.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "merge/merge_run.h"
#include "system/screen_talk.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/scripted_keys.h"
#include "tools/quon-merge/plain_talk.h"

namespace quon {
namespace {

namespace fs = std::filesystem;

enum class Failure {
  kPieceCannotBeWritten,
  kMergerFails,
  kStopBetweenDissolvingAndLinking,
};

// A Stop that the merge is to honour once dissolving is done: it comes while the last text is
// dissolved.
template <typename Talk>
class StoppedTalk : public Talk {
 public:
  template <typename... Arguments>
  StoppedTalk(AppState& state, Arguments&&... arguments)
      : Talk(std::forward<Arguments>(arguments)...), state_(state) {}
  void dissolve_file(const UserTalk::MergePanel& panel) override {
    Talk::dissolve_file(panel);
    if (++files_ == static_cast<int>(state_.inputs.size())) state_.aborted = true;
  }

 private:
  AppState& state_;
  int files_ = 0;
};

std::string dos_text(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A listed directory with a text this run made (A) and one the user had (B), the work directory
// for the pieces, and a merger that writes the SMF or fails.
struct Scene {
  ScratchDirectory dir;
  AppState state;

  explicit Scene(Failure failure) {
    for (const char* name : {"A", "B"}) {
      dir.file(std::string("SONGS/") + name + ".SLG",
               dos_text({"@MThd", "@FORMAT 1", "@TIMEBASE 480", "@END", "@MTrk 1",
                         "1|1|000 @BEAT 4/4", "2|4|000 @EOT", "@END", "@MTrk 2",
                         std::string("1|1|000 01:NOTE C4 100   1|000 ; ") + name, "@END"}));
    }
    dir.directory("work");
    const std::string merger = dir.file(
        "merger.sh", failure == Failure::kMergerFails ? "#!/bin/sh\necho cannot >&2\nexit 1\n"
                                                      : "#!/bin/sh\necho MThd > \"${1%.*}.MID\"\n");
    chmod(merger.c_str(), 0755);
    std::string error;
    start_dos_machine(state.machine, ("C=" + dir.path()).c_str(), dir / "SONGS", error);
    state.current_drive = state.machine.current_drive;
    state.drive_paths[state.current_drive] = "C:\\SONGS\\";
    state.switches.merger = SwitchState::kOn;
    state.tool_commands.compile_command = merger + " $c";
    state.temp_dir =
        dir / (failure == Failure::kPieceCannotBeWritten ? "no-such-directory/" : "work/");
    for (const char* name : {"A", "B"}) {
      EngineInput input;
      input.base_name = name;
      input.extension = "SLG";
      input.kind = FileKind::kSlgText;
      input.text_made = name == std::string("A");
      input.shown_name = std::string(name) + ".SLG";
      state.inputs.push_back(input);
    }
  }

  // Every file under the scene's directory with its contents.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream contents;
      contents << in.rdbuf();
      found[fs::relative(entry.path(), dir.path()).string()] = contents.str();
    }
    return found;
  }
};

std::map<std::string, std::string> left_by_the_full_screen(Failure failure) {
  Scene scene(failure);
  // Yes to go on; a key for the screen that tells of a failure.
  scripted_keys::install({scripted_keys::text("y"), scripted_keys::text(" ")});
  if (failure == Failure::kStopBetweenDissolvingAndLinking) {
    StoppedTalk<ScreenTalk> talk(scene.state);
    merge_selection(scene.state, talk);
  } else {
    ScreenTalk talk;
    merge_selection(scene.state, talk);
  }
  EXPECT_TRUE(scene.state.aborted || failure == Failure::kMergerFails);
  return scene.files();
}

std::map<std::string, std::string> left_by_quon_merge(Failure failure) {
  Scene scene(failure);
  ScratchDirectory messages;
  WorkNames names;
  Progress quiet(Verbosity::kQuiet, false);
  if (failure == Failure::kStopBetweenDissolvingAndLinking) {
    StoppedTalk<PlainTalk> talk(scene.state, quiet, messages.path(), names);
    merge_selection(scene.state, talk);
  } else {
    PlainTalk talk(quiet, messages.path(), names);
    merge_selection(scene.state, talk);
  }
  return scene.files();
}

TEST(MergeFrontEnds, AFailingMergeLeavesTheSameFilesThroughBoth) {
  const std::string b_text = "SONGS/B.SLG";
  struct Case {
    Failure failure;
    std::vector<std::string> left;  // the names, besides the merger
  } cases[] = {
      // Nothing is changed before the pieces are written: both texts stay.
      {Failure::kPieceCannotBeWritten, {"SONGS/A.SLG", b_text}},
      // The merged text is all there is of the merge: it stays; this run's text was dissolved.
      {Failure::kMergerFails, {b_text, "SONGS/SMFmerge.SLG"}},
      // No pieces lie about, and nothing was linked.
      {Failure::kStopBetweenDissolvingAndLinking, {b_text}},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> screen = left_by_the_full_screen(c.failure);
    std::map<std::string, std::string> plain = left_by_quon_merge(c.failure);
    EXPECT_EQ(screen, plain) << static_cast<int>(c.failure);
    std::vector<std::string> names;
    for (const auto& [name, contents] : screen) {
      if (name != "merger.sh") names.push_back(name);
    }
    EXPECT_EQ(names, c.left) << static_cast<int>(c.failure);
  }
}

}  // namespace
}  // namespace quon
