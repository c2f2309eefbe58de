// Where quon's programs find the files that come with them, relative to their own directory so
// that an installed tree can be moved as a whole: beside the program in the build tree, else
// where the install puts them (libexec/quon/, share/quon/ beside bin/).
#pragma once

#include <string>

namespace quon {

// The directory of a program path ("." when it has no "/"; "/" for a program in the root).
std::string program_directory(const std::string& program_path);

// The full-screen system that the companion starts.
std::string shipped_system_program(const std::string& program_directory);

// The default quon.cfg: the last place where the programs look for one, and the file that
// `quon --init-config` copies.
std::string shipped_configuration(const std::string& program_directory);

}  // namespace quon
