// The DOS directory search over the view: what find first and find next give, in one call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_machine.h"

namespace quon {

// The entries of the directory that `search_path` names (a DOS or host path whose last component is
// a mask: "C:\SONGS\*.MID") whose 8.3 names match the mask and whose attributes the search admits:
// plain and read-only entries always, hidden, system and directory entries only when their bits
// are in `attribute_mask`, as the DOS search did. ".." comes first in every directory but a
// drive's root ("." is never given); the others follow in the view's directory order, which is
// the byte order of their 8.3 names, so that a listing reads alphabetically and the same on every
// file system.
//
// Returns the code of the search's last step: 18 (no more files) after at least one entry, 2 when
// nothing matched (also when the path ends in a separator and so names no file), 3 when the
// directory does not exist or the drive letter is not one of the machine's, 5 when it cannot
// be read, 21 when the drive is not ready (no mount, a missing mount directory, an I/O error).
DosError dos_search(const DosMachine& machine, std::string_view search_path, uint8_t attribute_mask,
                    std::vector<DosEntry>& found);

// The same search in a directory that the view has already found, given by its host path: for
// walks down a tree from the entries the view gave, which need not resolve their path again.
// `at_drive_root` leaves ".." out. Returns as dos_search (3 when the directory has gone).
DosError dos_search_host_directory(const DosMachine& machine, const std::string& host_dir,
                                   bool at_drive_root, std::string_view mask,
                                   uint8_t attribute_mask, std::vector<DosEntry>& found);

// True when a host directory is a symbolic link to itself or to a directory above it, so that a
// walk down the tree would go round in circles there.
bool dos_directory_loops_back(const std::string& host_dir);

// True when the search with `attribute_mask` returns an entry with `attributes`.
inline bool search_admits(uint8_t attribute_mask, uint8_t attributes) {
  return (attributes & ~attribute_mask & (kHidden | kSystem | kDirectory)) == 0;
}

}  // namespace quon
