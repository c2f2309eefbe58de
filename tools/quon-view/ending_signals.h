// The signals that end quon-view end its player first, so that no song plays on after it. On the
// full screen the terminal layer takes them (its ending cleanup ends the player); a rendering,
// which has no terminal, takes them here.
#pragma once

namespace quon {

// Handlers for every signal that ends a program but a crash's (libs/output/ending_signals.h): they
// end the player (end_player_from_signal), then call `cleanup` (async-signal-safe; may be null),
// then end the program by the signal. A signal ignored from the start stays ignored (an interrupt,
// for a job in the background).
void end_player_on_signals(void (*cleanup)());

}  // namespace quon
