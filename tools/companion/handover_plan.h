// What the companion runs for a hand-over: the command line once, or once per marked file with
// that file's host name in the file macros the system left in it ($c, $x, $e), in the host
// directory of the current directory the system saved.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/dos_machine.h"
#include "tools/companion/companion_store.h"

namespace quon {

struct HandoverPlan {
  std::string host_directory;  // empty: the saved directory names no place; the companion's own
  std::vector<std::string> command_lines;  // in the order to run them; none for an empty line
};

HandoverPlan plan_handover(const DosMachine& machine, const CompanionStore& store);

// The values of the file macros, each already one shell word.
struct FileMacroValues {
  std::string full;       // $c
  std::string name;       // $x
  std::string extension;  // $e
};

// Fills the file macros of a command line the way the shell would see them: bare words and
// double-quoted text are filled (the value stands outside the quotes, so its own quoting holds),
// single-quoted text is taken literally, as the shell takes it; the system quotes every value it
// put in with a "$" in single quotes, so those are never touched. `found` tells whether a macro
// was there.
std::string fill_file_macros(std::string_view command_line, const FileMacroValues& values,
                             bool& found);

// The DOS name of listing entry `index` (1-based; a negative one, a text made in that run, by its
// magnitude): characters 1-8 trimmed, and "." with characters 10-12 trimmed when there is an
// extension. Empty when the listing has no such entry.
std::string marked_dos_name(std::string_view list_text, int index);

}  // namespace quon
