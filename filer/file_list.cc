#include "filer/file_list.h"

#include <string>

#include "base/sjis.h"
#include "core/program_end.h"
#include "filer/prepare_state.h"
#include "ui/keyboard.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

namespace quon {

namespace {

const char* switch_text(SwitchState value) {
  return value == SwitchState::kOn ? "on " : value == SwitchState::kOff ? "off" : "-- ";
}

void write_at(int row, int column, const std::string& text) {
  MoveCursor(row, column);
  WriteText(text);
}

// Until the listing screen is built, the filer shows where it stands and what the configuration
// gave, so that a start can be checked; Esc ends the program.
void draw_status(const AppState& state) {
  write_at(1, 1, "[path] " + state.drive_paths[state.current_drive]);
  FillAttributes(1, 1, 80, 1, 8, kCyan);
  DrawFrame(0, 5, 10, 58, 11, kFrameTopLeft, kFrameTopRight, kFrameBottomLeft, kFrameBottomRight,
            kFrameHorizontal, kFrameVertical);
  write_at(6, 13, "quon " + state.version_text);
  write_at(8, 13, "configuration : " + state.config_path);
  const SwitchSet& s = state.switches;
  write_at(9, 13,
           std::string("merger ") + switch_text(s.merger) + "  compiler " +
               switch_text(s.compiler) + "  rcp " + switch_text(s.rcp) + "  sng " +
               switch_text(s.sng) + "  mm2 " + switch_text(s.mm2));
  write_at(10, 13,
           std::string("gs ") + switch_text(s.gs) + "  gm " + switch_text(s.gm) + "  cm " +
               switch_text(s.cm) + "  mask " + state.file_mask);
  write_at(11, 13, "compiler : " + state.tool_commands.compile_command.substr(0, 45));
  write_at(12, 13, "work dir : " + state.temp_dir.substr(0, 45));
  write_at(14, 13, sjis("ファイル一覧はまだありません。"));
  write_at(15, 13, "The file list is not built yet.   Esc: end");
  FillAttributes(5, 10, 60, 13, 0, kCyan);
}

}  // namespace

void run_file_list(AppState& state) {
  std::string entry_name;
  int cursor_index = 0;
  int cursor_row = 0;
  ClearText();
  SetCursor(false);
  if (Outcome prepared = prepare_state(state, entry_name, cursor_index, cursor_row);
      !prepared.ok()) {
    end_with_message(prepared.message());
  }
  draw_status(state);
  SetTextDisplay(true);
  for (;;) {
    if (WaitKey() == "\x1b") end_program(0);
  }
}

}  // namespace quon
