// The spine of the system: start-up, the first-pass work of every run and the main loop that
// leads the user from the file list to the conversion and on to the merge.
#pragma once

#include "core/app_state.h"

namespace quon {

// The steps that the loop calls in order. A step that is missing is passed over.
struct MainSteps {
  void (*run_file_list)(AppState& state) = nullptr;      // returns when files are to be processed
  void (*convert_selection)(AppState& state) = nullptr;  // sets `aborted` when the user aborts
  void (*merge_selection)(AppState& state) = nullptr;    // the check, and with it the merge
};

// Arms the quit key (trap 15, the Stop key) and clears the screen.
void start_up(AppState& state);

// One turn of the main loop: the scroll region, keys typed meanwhile discarded, the file list, the
// conversion, and the check unless the conversion was aborted.
void run_main_pass(AppState& state, const MainSteps& steps);

// Start-up, then turns for ever; the program ends inside a step.
[[noreturn]] void run_main_loop(AppState& state, const MainSteps& steps);

}  // namespace quon
