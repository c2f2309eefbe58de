// The signals that end quon-view end its player first, so that no song plays on after it.
#pragma once

namespace quon {

// Which signals the handlers take: all that end a program but a crash's, or only those that the
// terminal layer leaves alone (it ends the player itself through its ending cleanup).
enum class EndingSignals { kAll, kBeyondTheTerminals };

// Handlers that end the player (end_player_from_signal), then call `cleanup` (async-signal-safe;
// may be null), then end the program by the signal. A signal ignored from the start stays
// ignored (an interrupt, for a job in the background).
void end_player_on_signals(EndingSignals which, void (*cleanup)());

}  // namespace quon
