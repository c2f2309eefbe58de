// The SLG texts that a run of the full screen made for its merge and no one has settled yet: the
// conversion notes each as it appears, and the merge settles them (deletes them after dissolving,
// keeps one as the merged text, deletes them when the user does not go on). An ending before that
// (the Stop key's quit, a signal at the question to go on) removes them, so that a stopped run
// leaves none of its own texts beside the user's files; a text the user had is never noted.
#pragma once

#include <string>

namespace quon {

// Notes a text by its host path.
void note_run_text(const std::string& host_path);

// The texts are settled: nothing is removed for them any more.
void forget_run_texts();

// Removes the texts noted and not settled. Async-signal-safe: for the handlers of the signals
// that end a program, and for an exit.
void remove_run_texts();

}  // namespace quon
