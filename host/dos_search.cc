/*
 * Answers a DOS directory search from a host directory in one pass. A search by path splits off
 * the mask, checks that the drive is ready, resolves the directory to a host path and hands over
 * to the search by host path, which lists, sorts and filters the entries. Both searches fill the
 * caller's vector and return a DOS code, so an error leaves it empty. The loop test stands apart
 * from them and looks only at the host file system.
 */
#include "host/dos_search.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "host/dos_listing.h"
#include "host/dos_paths.h"

namespace quon {

namespace {

// stat follows links, so a link to a directory counts as one; a failure of any kind reads as "no
// directory".
bool is_directory(const std::string& host_path) {
  struct stat st;
  return stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A letter up to the machine's last drive whose mount is missing or gone behaves like a drive
// that is not ready; a letter past the last drive is no drive at all.
bool drive_not_ready(const DosMachine& machine, int drive) {
  // The range test comes first because the number indexes the mounts; the 0 that drive_named_by
  // gives for "no drive" ends here too.
  if (drive < 1 || drive > machine.drive_count) return false;
  return machine.mounts[drive].empty() || !is_directory(machine.mounts[drive]);
}

// Errors of reading a directory that mean the medium itself failed, not the directory.
bool is_medium_error(int error) {
  return error == EIO || error == ENXIO || error == ENODEV || error == ESTALE || error == ENOMEDIUM;
}

// Drives count from 1: "c:\X" gives 3. A host path ("/...") or a sign that is no letter before the
// colon gives 0, and a path without a drive, even an empty one, gives the current drive.
int drive_named_by(const DosMachine& machine, std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    return letter >= 'A' && letter <= 'Z' ? letter - 'A' + 1 : 0;
  }
  return !path.empty() && path[0] == '/' ? 0 : machine.current_drive;
}

}  // namespace

DosError dos_search(const DosMachine& machine, std::string_view search_path, uint8_t attribute_mask,
                    std::vector<DosEntry>& found) {
  // The early returns below never reach the clearing in the host search, so old entries must go
  // here.
  found.clear();
  std::string_view directory, mask;
  split_last_component(search_path, directory, mask);
  // This must come before the path is resolved: below, a mount directory that is gone would come
  // out as path not found (3) instead of not ready (21).
  if (drive_not_ready(machine, drive_named_by(machine, directory))) return kDosDriveNotReady;
  ResolvedPath place = resolve_path(machine, directory);
  if (place.status != kDosOk || !is_directory(place.host_path)) return kDosPathNotFound;
  // Tested after the directory, so a missing directory wins over a missing mask.
  if (mask.empty()) return kDosFileNotFound;

  return dos_search_host_directory(machine, place.host_path, is_drive_root(machine, place), mask,
                                   attribute_mask, found);
}

DosError dos_search_host_directory(const DosMachine& machine, const std::string& host_dir,
                                   bool at_drive_root, std::string_view mask,
                                   uint8_t attribute_mask, std::vector<DosEntry>& found) {
  found.clear();
  if (mask.empty()) return kDosFileNotFound;
  std::vector<DosEntry> entries;
  if (int error = list_host_directory(machine, host_dir, entries)) {
    if (is_medium_error(error)) return kDosDriveNotReady;
    return error == ENOENT || error == ENOTDIR ? kDosPathNotFound : kDosAccessDenied;
  }
  std::sort(entries.begin(), entries.end(),
            [](const DosEntry& a, const DosEntry& b) { return a.dos_name < b.dos_name; });

  // ".." is no exception to the filters: it needs the directory bit and a mask that matches it.
  if (!at_drive_root && search_admits(attribute_mask, kDirectory) && dos_mask_matches(mask, "..")) {
    found.push_back(dos_parent_entry(host_dir));
  }
  for (DosEntry& entry : entries) {
    if (search_admits(attribute_mask, entry.attributes) && dos_mask_matches(mask, entry.dos_name)) {
      // Moving is fine because the list is local and the entry's name and attributes have already
      // been tested.
      found.push_back(std::move(entry));
    }
  }
  return found.empty() ? kDosFileNotFound : kDosNoMoreFiles;
}

bool dos_directory_loops_back(const std::string& host_dir) {
  struct stat st;
  // lstat looks at the link itself, where stat would look at its target.
  if (lstat(host_dir.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  size_t slash = host_dir.rfind('/');
  if (slash == std::string::npos) return false;
  char* target = realpath(host_dir.c_str(), nullptr);
  char* parent = realpath(slash == 0 ? "/" : host_dir.substr(0, slash).c_str(), nullptr);
  bool loops = false;
  if (target != nullptr && parent != nullptr) {
    std::string t = target, p = parent;
    // The '/' after the prefix keeps whole names apart: a target /m/so is not above /m/songs, but
    // /m is above /m/a. The root needs its own test, as it already ends in the '/' looked for.
    loops = t == "/" || p == t || (p.compare(0, t.size(), t) == 0 && p[t.size()] == '/');
  }
  std::free(target);
  std::free(parent);
  return loops;
}

}  // namespace quon
