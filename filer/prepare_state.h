// The file list's first work on every entry: on the first entry of a run, the saved state is
// asked back from the companion (filling the three cursor variables); when none came back, this is
// a fresh start and the command line, the configuration, the drive and the masks are set up.
#pragma once

#include <string>

#include "base/outcome.h"
#include "core/app_state.h"

namespace quon {

// Fails with the line to show when the companion cannot be reached or the configuration cannot
// be read; the caller ends the program with it.
Outcome prepare_state(AppState& state, std::string& entry_name, int& cursor_index, int& cursor_row);

}  // namespace quon
