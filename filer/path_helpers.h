// The filer's record of the current place, connected with the machine's: the current drive, the
// number of drives and each drive's current directory.
#pragma once

#include <string>

#include "core/app_state.h"

namespace quon {

// current_drive and drive_count from the machine (at most 26 drives).
void read_drive_info(AppState& state);

// Fills an empty drive path ("A:\", then each directory and "\") from the machine's current
// directory of the drive. A drive that cannot be read leaves its root.
void load_drive_path(const AppState& state, int drive, std::string& entry);

// Makes the drive the machine's current drive and, when the entry is not empty, its directory the
// drive's current directory. Failures are ignored: the filer's entry is not changed by them.
void apply_drive_path(AppState& state, int drive, const std::string& entry);

}  // namespace quon
