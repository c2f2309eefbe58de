// The quit key: Stop, from any screen and between the steps of long work, asks in a small pop-up
// whether to end the program.
#pragma once

#include "core/app_state.h"

namespace quon {

// Arms the Stop key's trap with quit_popup, whose context is the state.
void arm_quit_key(AppState& state);

// The handler of the quit key's trap; its context is the AppState. "yes" ends the program; "no"
// or Esc puts the screen and the cursor back exactly as they were and returns to the interrupted
// step. Further Stop presses are ignored while the pop-up shows.
void quit_popup(void* context);

}  // namespace quon
