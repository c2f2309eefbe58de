// Reading host directories for the 8.3 view.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/dos_machine.h"

namespace quon {

// The names in a host directory in the kernel's order, "." and ".." left out. Returns 0 or an
// errno value.
int read_host_names(const std::string& host_dir, std::vector<std::string>& names);

// The entries of a host directory whose 8.3 names match a DOS wildcard mask (dos_mask_matches),
// as list_host_directory gives them; the others are not looked at. Returns 0 or an errno value.
int list_host_files_matching(const DosMachine& machine, const std::string& host_dir,
                             std::string_view mask, std::vector<DosEntry>& entries);

// The ".." entry that the DOS directory search gives in `host_dir`: a directory, dated as the
// parent is.
DosEntry dos_parent_entry(const std::string& host_dir);

}  // namespace quon
