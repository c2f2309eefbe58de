// Descriptors 0, 1 and 2 held open for the whole run. A program started with one of them closed
// (`prog >&-`) would give that number to the first file it opens, and what it prints or writes to
// "-" would go into that file: its lock file, a scratch file, the output being made. A closed one
// is given /dev/null instead: standard input reads as empty, and standard output and standard
// error are open for reading only, so that every write to them fails as it did when closed.
#pragma once

namespace tool_output {

// Opens /dev/null onto each of descriptors 0 to 2 that is closed. First thing in main, before
// anything opens a file.
void open_standard_descriptors();

// Whether standard output takes writes: false when it is closed (or was, and holds the /dev/null
// that stands for it) or open for reading only.
bool standard_output_is_open();

}  // namespace tool_output
