// The full screen's side of the conversion and the merge: the check's verdict lines, the panels
// of dissolving and linking, the completion screen and the questions, drawn on the grid; the
// tools run with the terminal handed back.
#pragma once

#include <string>
#include <string_view>

#include "convert/user_talk.h"
#include "core/app_state.h"

namespace quon {

class ScreenTalk : public UserTalk {
 public:
  int run_tool(const ToolRun& run) override;
  void between_steps() override;
  void confirm_overwrite(std::string_view source, std::string_view target,
                         OverwriteAnswer& answer) override;

  void check_start() override;
  void check_file(std::string_view file_name) override;
  void check_verdict(Verdict verdict, int format_type, int timebase) override;
  void check_gone(std::string_view file_name) override;
  GoOnAnswer ask_go_on(int reference_timebase) override;

  void dissolve_start() override;
  void dissolve_file(const MergePanel& panel) override;
  void dissolve_piece(std::string_view piece_name, int track) override;
  void dissolve_overflow_line(long number) override;
  void link_start() override;
  void link_track(const MergePanel& panel) override;
  void link_piece(std::string_view piece_name, int track, int highest_track) override;
  void show_measure(long measure) override;

  bool completion_keep_text(std::string_view text_path, const MergerResult& result) override;
  void merge_failed(std::string_view message) override;

 private:
  std::string work_prefix_;  // the work directory as the panels show it
};

// The check and the merge as a step of the main loop.
void merge_selection_on_screen(AppState& state);

}  // namespace quon
