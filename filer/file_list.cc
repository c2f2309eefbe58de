/*
 * Runs the file list from a cleared screen to the user's final choice. The state is prepared
 * first, then the opening resets the screen's arrays and draws, and a loop passes one key at a
 * time to act_on_key until a step other than kGoOn comes back. That step decides between handing
 * over, quitting and returning to the caller.
 */
#include "filer/file_list.h"

#include "core/companion_link.h"
#include "core/program_end.h"
#include "filer/file_list_keys.h"
#include "filer/file_list_screen.h"
#include "filer/prepare_state.h"
#include "ui/function_key_bar.h"
#include "ui/keyboard.h"
#include "ui/screen_grid.h"
#include "ui/switch_panel.h"
#include "ui/text_output.h"

namespace quon {

void open_file_list(AppState& state, FileListScreen& screen) {
  // Blanked along with the codes and marks before list_files runs; a mark of 0 means the entry is
  // not marked.
  state.list_text.assign(kListTextLength, ' ');
  screen.entry_codes.fill(0);
  screen.entry_marks.fill(0);
  screen.retry_count = 0;
  screen.switch_item = 0;
  FunctionKeyBar(1, 0, {}, state.mask_slots, state.trimmed_masks, state.mask_index);
  FillAttributes(2, 1, 41, 23, 0, kCyan);
  SwitchPanel(0, 42, 2, state.switches, state.merged_name, screen.switch_item,
              state.line_input_active);
  list_files(state, screen);
  // Comes last, after the bar, panel and list have been drawn.
  SetTextDisplay(true);
}

FileListStep run_file_list_keys(AppState& state, FileListScreen& screen, HandOverRequest& request) {
  for (;;) {
    present_cursor(state, screen);
    std::string key = WaitKey();
    // The cursor is hidden before the key acts, so it is also off when the loop ends.
    hide_cursor(screen);
    FileListStep step = act_on_key(state, screen, key, request);
    if (step != FileListStep::kGoOn) return step;
  }
}

void run_file_list(AppState& state) {
  FileListScreen screen;
  ClearText();
  SetCursor(false);
  if (Outcome prepared =
          prepare_state(state, screen.entry_name, screen.cursor_index, screen.cursor_row);
      !prepared.ok()) {
    end_with_message(prepared.message());
  }
  open_file_list(state, screen);
  // Read only after kHandOver.
  HandOverRequest request;
  switch (run_file_list_keys(state, screen, request)) {
    case FileListStep::kHandOver:
      if (Outcome handed = hand_over(state, request.command_line, request.entry_name,
                                     request.cursor_index, request.cursor_row);
          !handed.ok()) {
        end_with_message(handed.message());
      }
      // There is no break here: control would otherwise run on into kQuit, which makes the same
      // call.
      end_program(0);
    case FileListStep::kQuit:
      end_program(0);
    default:
      return;  // the selection is to be processed; the screen's arrays go with it
  }
}

}  // namespace quon
