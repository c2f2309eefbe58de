#pragma once

#include "core/app_state.h"

namespace quon {

// Fills command_words 1..9 from the command tail: leading blanks skipped, letters a-z in upper
// case (never a second byte of a double-byte character), words split at blanks; words after the
// ninth are ignored. Word 0 is not touched.
void split_command_words(AppState& state);

}  // namespace quon
