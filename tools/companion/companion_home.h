// Where the companion and its files are: its own program, the full-screen system it starts, and
// its home directory (where the quon.cfg it found lies) as the system reads it.
#pragma once

#include <string>

#include "host/dos_machine.h"

namespace quon {

// The companion program's real path, symlinks resolved; empty when the kernel does not say.
std::string own_program_path();

// The system to start: QUON_SYSTEM when that is set and not empty (tests start a probe in its
// place), else quon-system beside the companion program in the build tree, or in its installed
// place.
std::string system_program(const std::string& program_path);

// The home directory as the system reads it from 01h, ready for a file name to be appended: its
// DOS form with a final backslash when a mount holds it, else the host path with a final "/" as
// the system's texts write it (system_path_of_host: names Shift-JIS cannot hold by their 8.3
// names).
std::string home_text_for_system(const DosMachine& machine, const std::string& home);

}  // namespace quon
