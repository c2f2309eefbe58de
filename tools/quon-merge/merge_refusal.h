// What the merger would refuse in an arrange form, told in the user's terms: the file given and
// its bar, not a line of the run's own merged text. The merger's limits are those of slgc's
// compiler (a song that would run past tick 2147483647, a note that would end there, a gap an
// SMF delta time cannot span), so its own code reads the text.
#pragma once

#include <string>
#include <vector>

#include "core/engine_input.h"
#include "merge/merge_entry.h"

namespace quon {

// Reads the arrange form at `arrange_host_path` as slgc would compile it, writing nothing.
// Empty when it would be compiled (or cannot be read); else why not, as "NAME: bar B (bar M of the
// merged file): WHAT" for the input (by its shown name) whose line it is, the inputs placed by the
// check's entries after linking.
std::string merge_refusal(const std::string& arrange_host_path, const MergeCheck& check,
                          const std::vector<EngineInput>& inputs);

}  // namespace quon
