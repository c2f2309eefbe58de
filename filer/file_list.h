#pragma once

#include "core/app_state.h"

namespace quon {

// The filer. Returns when the user has asked for the marked files to be processed; the program
// ends inside it on quit or on a hand-over to the companion.
void run_file_list(AppState& state);

}  // namespace quon
