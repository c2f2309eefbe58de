// The conversion as a step of the main loop, speaking through the full screen.
#pragma once

#include "core/app_state.h"

namespace quon {

void convert_selection_on_screen(AppState& state);

}  // namespace quon
