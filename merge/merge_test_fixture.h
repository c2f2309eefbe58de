// Test code only: a directory with SLG texts, the AppState that takes them as its inputs, and a
// talk that records what the merge tells and answers as the test says.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "convert/user_talk.h"
#include "core/app_state.h"
#include "host/process.h"
#include "tests/support/scratch_directory.h"

namespace quon {

// Turns what the merge tells into lines of `told`, each beginning with a word for its kind, so
// that a test can compare the whole sequence or just the last line. Questions are recorded too and
// answered from the public fields, which a test sets before the run. Tools really run on the host.
class RecordingTalk : public UserTalk {
 public:
  std::vector<std::string> told;
  // The command lines as the merge gave them, without the redirection that run_tool adds.
  std::vector<std::string> commands;
  // The defaults let a merge run through to its end and keep its text.
  GoOnAnswer go_on_answer = GoOnAnswer::kYes;
  bool keep_text = true;
  OverwriteAnswer overwrite_answer = OverwriteAnswer::kOverwriteAll;

  int run_tool(const ToolRun& run) override {
    commands.push_back(run.command_line);
    // The tool's output is thrown away to keep it out of the test's own; only the exit status goes
    // back to the merge.
    return run_host_command(run.command_line + " >/dev/null 2>&1", run.host_directory);
  }
  void between_steps() override {}
  void confirm_overwrite(std::string_view source, std::string_view target,
                         OverwriteAnswer& answer) override {
    told.push_back("overwrite " + std::string(source) + " " + std::string(target));
    answer = overwrite_answer;
  }
  void check_start() override { told.push_back("check"); }
  void check_file(std::string_view name) override { told.push_back("file " + std::string(name)); }
  void check_gone(std::string_view name) override { told.push_back("gone " + std::string(name)); }
  void check_verdict(Verdict verdict, int format_type, int timebase) override {
    told.push_back("verdict " + std::to_string(static_cast<int>(verdict)) + " " +
                   std::to_string(format_type) + " " + std::to_string(timebase));
  }
  GoOnAnswer ask_go_on(int timebase) override {
    told.push_back("ask " + std::to_string(timebase));
    return go_on_answer;
  }
  bool completion_keep_text(std::string_view path, const MergerResult& result) override {
    // The line has three forms: " written" when there is an SMF, " failed" when the merger ran
    // without writing one, and the bare path when it did not run.
    told.push_back("completion " + std::string(path) + (result.smf_written ? " written" : "") +
                   (result.ran && !result.smf_written ? " failed" : ""));
    return keep_text;
  }
  void merge_failed(std::string_view message) override {
    told.push_back("failed " + std::string(message));
  }
};

// A scratch directory that is the current directory of a DOS machine, with "work" inside it for
// the pieces and a shell script in place of the merger. The constructor leaves the state ready for
// merge_selection except for the inputs: a test writes files with text() and names them with
// select().
class MergeFixture {
 public:
  ScratchDirectory dir;
  AppState state;

  MergeFixture() {
    std::string error;
    // Drive C: is the host's root here, and the scratch directory is the current directory on it.
    start_dos_machine(state.machine, "C=/", dir.path(), error);
    // Has to come before the next call, which uses the drive as the index of the path it fills in.
    state.current_drive = state.machine.current_drive;
    dos_path_of_host(state.machine, dir.path() + "/", state.drive_paths[state.current_drive]);
    state.switches.merger = SwitchState::kOn;
    state.switches.compiler = SwitchState::kOn;
    dir.directory("work");
    state.temp_dir = dir.path() + "/work/";
    // The merger: writes the SMF of the text's base name, or fails when the text says FAIL.
    std::string merger =
        dir.file("merger.sh",
                 "#!/bin/sh\ncase \"$(cat \"$1\")\" in *FAIL*) echo failed >&2; exit 1;; esac\n"
                 "echo \"$@\" > merger-args.txt; echo MThd > \"${1%.*}.MID\"\n");
    // The script is started by its path, so it needs the execute bit.
    chmod(merger.c_str(), 0755);
    // The "-x" is there to be dropped: the script notes its arguments in merger-args.txt, and a
    // test expects the text's name alone.
    state.tool_commands.compile_command = merger + " $c -x";
  }

  // The inputs by their 8.3 names, in this order; `made` marks those whose text this run made.
  void select(const std::vector<std::string>& names, const std::vector<bool>& made = {}) {
    // Starting from an empty list lets a test select again for a second run. Whether a name exists
    // on disk is not looked at, which is how tests get an input whose file is gone.
    state.inputs.clear();
    for (size_t i = 0; i < names.size(); ++i) {
      EngineInput input;
      size_t dot = names[i].find('.');
      // "B.MID" gives "B" and "MID"; a name without a dot is taken whole and gets an empty
      // extension.
      input.base_name = names[i].substr(0, dot);
      input.extension = dot == std::string::npos ? "" : names[i].substr(dot + 1);
      input.kind = FileKind::kSlgText;
      // `made` may be shorter than `names`: {true} marks the first input and leaves the others as
      // the user's own.
      input.text_made = i < made.size() && made[i];
      input.shown_name = names[i];
      state.inputs.push_back(input);
    }
  }

  // DOS text: the lines joined with CR LF.
  void text(const std::string& name, const std::vector<std::string>& lines) {
    std::string contents;
    // The last line gets its CR LF too.
    for (const std::string& line : lines) contents += line + "\r\n";
    dir.file(name, contents);
  }
  std::vector<std::string> lines_of(const std::string& relative) const {
    std::ifstream in(dir / relative, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      // getline cuts at the LF alone. Dropping a CR here lets DOS texts and the script's plain LF
      // output be compared in the same way.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  bool exists(const std::string& relative) const { return std::filesystem::exists(dir / relative); }
  // Maps the full host path of each regular file, at any depth, to its bytes. Directories are
  // skipped, so a new empty one makes no difference between two snapshots.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream contents;
      contents << in.rdbuf();
      files[entry.path().string()] = contents.str();
    }
    return files;
  }
  // Lists whatever lies in "work", whatever its name, so an empty result also means that older
  // leftovers are gone. It does not follow a changed temp_dir.
  std::vector<std::string> pieces() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "work")) {
      names.push_back(entry.path().filename().string());
    }
    // A directory is iterated in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A small format 1 text as slgc writes it: a conductor track and one track of notes.
inline std::vector<std::string> format1_text(int timebase, int last_measure,
                                             bool with_beat = true) {
  std::vector<std::string> lines = {"%MIDIFILE", "@MThd",
                                    "@FORMAT 1", "@TIMEBASE " + std::to_string(timebase),
                                    "@END",      "@MTrk 1"};
  if (with_beat) lines.push_back("   1|1|000 @BEAT 4/4");
  lines.push_back("   1|1|000 @TEMPO 120");
  // The conductor track ends three beats after the note track, so it decides where the song ends:
  // with last_measure 8 they end at 8|4|000 and 8|1|000.
  lines.push_back("   " + std::to_string(last_measure) + "|4|000 @EOT");
  lines.push_back("@END");
  lines.push_back("");
  lines.push_back("@MTrk 2");
  // The notes stay the same whatever the timebase and last_measure are.
  lines.push_back("   1|1|000 01:NOTE C4 100   1|000");
  lines.push_back("   1|2|010 01:NOTE E4 100   0|240");
  lines.push_back("   " + std::to_string(last_measure) + "|1|000 @EOT");
  lines.push_back("@END");
  return lines;
}

// The merged text as the linking writes it: the arrange-form header, then these track lines.
inline std::vector<std::string> arrange_form(int timebase, const std::vector<std::string>& tracks) {
  // The header is fixed to format 1; `tracks` has to bring its own @MTrk and @END lines and the
  // blank lines between.
  std::vector<std::string> lines = {"%MIDIFILE ARRANGE FORM", "@MThd", "@FORMAT 1",
                                    "@TIMEBASE " + std::to_string(timebase), "@END"};
  lines.insert(lines.end(), tracks.begin(), tracks.end());
  return lines;
}

}  // namespace quon
