// The spine of the system: start-up, the first-pass work of every run and the main loop that
// leads the user from the file list to the conversion and on to the merge.
#pragma once

#include <string>

#include "core/app_state.h"

// The steps that the loop calls in order. A step that is missing is passed over.
struct MainSteps {
  void (*run_file_list)(AppState& state) = nullptr;      // returns when files are to be processed
  void (*convert_selection)(AppState& state) = nullptr;  // sets `aborted` when the user aborts
  void (*check_formats)(AppState& state) = nullptr;      // the check, and with it the merge
};

// Arms the quit key (trap 15, the Stop key) and clears the screen.
void start_up(AppState& state);

// One turn of the main loop: the scroll region, typed-ahead keys discarded, the file list, the
// conversion, and the check unless the conversion was aborted.
void run_main_pass(AppState& state, const MainSteps& steps);

// Start-up, then turns for ever; the program ends inside a step.
[[noreturn]] void run_main_loop(AppState& state, const MainSteps& steps);

// The file list's first work on every entry: on the first entry of a run, the saved state is
// asked back from the companion (filling the three cursor variables); when none came back, this is
// a fresh start and the command line, the configuration, the drive and the masks are set up.
void prepare_state(AppState& state, std::string& entry_name, int16_t& cursor_index,
                   int16_t& cursor_row);
