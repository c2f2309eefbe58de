/*
 * Runs the steps as passes over function pointers that share one AppState: `aborted` tells the
 * pass whether to skip the merge, and `started` tells later passes that one is complete.
 */
#include "core/main_loop.h"

#include "core/quit_key.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/text_output.h"

namespace quon {

void start_up(AppState& state) {
  arm_quit_key(state);
  ClearText();
  // The constants (version, signature, file names, hand-over limit) are the record's initial
  // values.
}

void run_main_pass(AppState& state, const MainSteps& steps) {
  SetScrollRegion(1, kScreenRows);
  while (!ReadKey().empty()) {
  }
  if (steps.run_file_list != nullptr) steps.run_file_list(state);
  if (steps.convert_selection != nullptr) steps.convert_selection(state);
  // The pass does not reset `aborted`, so a step has to write it on every turn.
  if (!state.aborted && steps.merge_selection != nullptr) steps.merge_selection(state);
  state.started = true;
}

void run_main_loop(AppState& state, const MainSteps& steps) {
  start_up(state);
  for (;;) run_main_pass(state, steps);
}

}  // namespace quon
