// Taking DOS paths apart and finding them on disk: the part of the view that the file and
// directory procedures share.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/dos_machine.h"

namespace quon {

// A path as the view found it.
struct ResolvedPath {
  DosError status = kDosPathNotFound;       // as resolve_dos_path
  int drive = 0;                            // 1 = A; 0 for a host path
  std::vector<std::string> dos_components;  // 8.3 names from the drive's root (DOS paths only)
  std::string host_path;                    // without a trailing slash, except the root "/"
  bool names_directory = false;  // written with a trailing separator, or ending in "." or ".."
};

ResolvedPath resolve_path(const DosMachine& machine, std::string_view path);

// True for a resolved DOS path at a drive's root, and for a host path that is a mount's root or
// "/".
bool is_drive_root(const DosMachine& machine, const ResolvedPath& place);

// Splits a path before its last component: "C:\SONGS\*.MID" gives "C:\SONGS\" and "*.MID",
// "A:X.MID" gives "A:" and "X.MID". Shift-JIS aware: a second byte 5Ch is no separator.
void split_last_component(std::string_view path, std::string_view& directory,
                          std::string_view& last);

// Where a text to be written at `path` goes, refused as DOS refuses: 3 for a name DOS could not
// create (dots only, a wildcard) or a directory that is not there, 5 for a file there that is no
// plain file or is read-only. 0 otherwise, with `host_path`; `exists` and `mode` (its
// permissions) say whether a file is there to be replaced.
DosError text_to_write(const DosMachine& machine, std::string_view path, std::string& host_path,
                       bool& exists, mode_t& mode);

// A host path with "//", "/./" and "/x/.." taken out lexically and no trailing slash ("/" stays).
std::string normal_host_path(std::string_view host_path);

// The drive whose mount holds a normalized host path (the deepest one), or 0; `below` gets the
// host names under the mount's root.
int deepest_mount(const DosMachine& machine, const std::string& host_path,
                  std::vector<std::string>& below);

// The DOS error number of a failed host call: 2 file not found, 3 path not found, 5 otherwise.
DosError dos_error_of(int error);

// "\" or "\SONGS\OLD\" from 8.3 names.
std::string dos_directory_text(const std::vector<std::string>& dos_components);

}  // namespace quon
