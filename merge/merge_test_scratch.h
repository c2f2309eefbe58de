// Test code only: the merge of SLG texts run without a screen in a folder of its own, as
// quon-merge runs it, for the fuzzers and the tests that hold the merge to another way. The
// folder is drive C: itself and its names are taken as written, so a name is looked up there
// alone and nothing lists a directory to find it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "convert/user_talk.h"
#include "core/app_state.h"
#include "host/dos_machine.h"
#include "merge/merge_options.h"

namespace quon {

// A talk that tells nothing and replaces nothing.
class QuietTalk : public UserTalk {
 public:
  int run_tool(const ToolRun&) override { return 0; }
  void between_steps() override {}
  void confirm_overwrite(std::string_view, std::string_view, OverwriteAnswer& answer) override {
    answer = OverwriteAnswer::kSkipAll;
  }
};

// The state of a merge whose texts are in `folder` (an absolute host path without ";"), its
// pieces in the folder's "WORK" (made here): the merge switched on, the folder the current
// directory of drive C:.
inline AppState merge_state_in(const std::string& folder) {
  AppState state;
  std::filesystem::create_directories(folder + "/WORK");
  std::string error;
  if (start_dos_machine(state.machine, ("C=" + folder).c_str(), folder, error) != 0) std::abort();
  state.machine.names_as_written[state.machine.current_drive] = true;
  state.current_drive = state.machine.current_drive;
  state.drive_count = state.machine.drive_count;
  if (dos_path_of_host(state.machine, folder + "/", state.drive_paths[state.current_drive]) !=
      kDosOk) {
    std::abort();
  }
  state.switches.merger = SwitchState::kOn;
  state.temp_dir = folder + "/WORK/";
  return state;
}

// The options of the songs' joins that the low six bits of `choice` pick: each option its own
// bits, so that a fuzzer's mutations reach every combination.
inline MergeOptions join_options_of(uint8_t choice) {
  MergeOptions options;
  options.seams = (choice & 1) != 0 ? SeamStyle::kClean : SeamStyle::kAsTheyAre;
  options.markers = (choice & 2) != 0;
  options.song_end = (choice & 12) == 4   ? SongEnd::kLastNote
                     : (choice & 12) == 8 ? SongEnd::kExact
                                          : SongEnd::kBar;
  options.layout = (choice & 16) != 0 ? MergedLayout::kOneTrack : MergedLayout::kTracks;
  options.gap_bars = (choice & 32) != 0 ? 2 : 0;
  return options;
}

}  // namespace quon
