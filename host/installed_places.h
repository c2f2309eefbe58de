// Where quon's programs find the files that come with them, relative to their own directory so
// that an installed tree can be moved as a whole: beside the program in the build tree, else
// where the install puts them (libexec/quon/, share/quon/, share/locale/ beside bin/).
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

// The compiled catalogue of the full screen's texts in one language ("en"), for the full-screen
// system in `system_directory`: locale/<language>/LC_MESSAGES/quon.mo beside it in the build
// tree, else the install's share/locale/<language>/LC_MESSAGES/quon.mo. The file may be missing.
std::string shipped_catalogue(const std::string& system_directory, const std::string& language);

}  // namespace quon
