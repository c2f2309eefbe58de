#pragma once

namespace quon {

// The handler of the quit key's trap; its context is the AppState. Until the confirmation pop-up
// is built, the Stop key ends the program at once.
void quit_popup(void* context);

}  // namespace quon
