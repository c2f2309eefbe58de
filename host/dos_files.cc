#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos_listing.h"
#include "host/dos_machine.h"
#include "host/dos_paths.h"

namespace quon {

bool dos_file_exists(const DosMachine& machine, std::string_view path) {
  std::string host_path;
  if (resolve_dos_path(machine, path, host_path) != 0) return false;
  struct stat st;
  return stat(host_path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

DosError dos_delete_file(const DosMachine& machine, std::string_view path) {
  std::string host_path;
  if (DosError status = resolve_dos_path(machine, path, host_path)) return status;
  struct stat st;
  // lstat looks at a link itself, so a link can be deleted even when its target is missing or is a
  // directory.
  if (lstat(host_path.c_str(), &st) != 0) return dos_error_of(errno);
  if (S_ISDIR(st.st_mode)) return kDosAccessDenied;
  // DOS refuses to delete a read-only file; here that is one the user may not write.
  if (!S_ISLNK(st.st_mode) && access(host_path.c_str(), W_OK) != 0) return kDosAccessDenied;
  return unlink(host_path.c_str()) == 0 ? kDosOk : dos_error_of(errno);
}

DosError dos_delete_matching(const DosMachine& machine, std::string_view pattern) {
  std::string_view directory;
  std::string_view mask;
  split_last_component(pattern, directory, mask);
  if (mask.empty()) return kDosFileNotFound;
  // The directory as the DOS directory search finds it; only the entries that match are looked
  // at, so that clearing a few files from a large directory costs no more than they do.
  const ResolvedPath place = resolve_path(machine, directory);
  struct stat st;
  if (place.status != kDosOk || stat(place.host_path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return kDosPathNotFound;
  }
  std::vector<DosEntry> entries;
  if (int error = list_host_files_matching(machine, place.host_path, mask, entries)) {
    return error == ENOENT || error == ENOTDIR ? kDosPathNotFound : kDosAccessDenied;
  }
  const std::string& host_dir = place.host_path;

  // As the DOS wildcard delete: plain files only; hidden, system and read-only ones stay.
  bool matched = false;
  DosError result = kDosOk;
  for (const DosEntry& entry : entries) {
    if (entry.attributes & (kDirectory | kHidden | kSystem)) continue;
    matched = true;
    if (entry.attributes & kReadOnly) {
      result = kDosAccessDenied;
      continue;
    }
    std::string host_path = (host_dir == "/" ? "/" : host_dir + "/") + entry.host_name;
    if (unlink(host_path.c_str()) != 0 && errno != ENOENT) result = kDosAccessDenied;
  }
  return matched ? result : kDosFileNotFound;
}

}  // namespace quon
