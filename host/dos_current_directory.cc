/*
 * Keeps a current directory for each drive as DOS text in machine.current_dirs, and moves the
 * process's own working directory along with the current drive. Drives count from 1 for A to 26
 * for Z, and the queries take 0 for the current one. Changing directory checks the target first
 * and records it last. The text is turned into a host path anew whenever one is needed, so a
 * directory that vanishes is noticed at the next use.
 */
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "base/sjis.h"
#include "host/dos_machine.h"
#include "host/dos_paths.h"

namespace quon {

namespace {

int drive_or_current(const DosMachine& machine, int drive) {
  return drive == 0 ? machine.current_drive : drive;
}

// The range is tested first because `drive` indexes mounts.
bool is_mounted(const DosMachine& machine, int drive) {
  return drive >= 1 && drive <= 26 && !machine.mounts[drive].empty();
}

// The host directory of a drive's current directory; the mount itself when that is gone.
std::string host_directory_of(const DosMachine& machine, int drive) {
  std::string letter(1, static_cast<char>('A' + drive - 1));
  std::string host_path;
  if (resolve_dos_path(machine, letter + ":" + machine.current_dirs[drive], host_path) == 0) {
    return host_path;
  }
  return machine.mounts[drive];
}

}  // namespace

DosError dos_select_drive(DosMachine& machine, int drive) {
  if (!is_mounted(machine, drive)) return kDosInvalidDrive;
  // Recorded before chdir, so a mounted drive whose directory is gone still becomes current, while
  // the caller gets kDosPathNotFound and the process stays where it was.
  machine.current_drive = static_cast<int16_t>(drive);
  return chdir(host_directory_of(machine, drive).c_str()) == 0 ? kDosOk : kDosPathNotFound;
}

DosError dos_change_directory(DosMachine& machine, std::string_view path) {
  ResolvedPath place = resolve_path(machine, path);
  struct stat st;
  if (place.status != 0 || stat(place.host_path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      access(place.host_path.c_str(), X_OK) != 0) {
    return kDosPathNotFound;
  }
  int drive = place.drive;
  std::string directory;
  if (drive == 0) {  // a host path: it must lie under a mount
    std::string dos_path;
    if (dos_path_of_host(machine, place.host_path + "/", dos_path) != 0) return kDosPathNotFound;
    // For "C:\MYMUSI~1\" the drive is 'C' - 'A' + 1 = 3 and the text kept is "\MYMUSI~1\", with a
    // backslash at both ends.
    drive = dos_path[0] - 'A' + 1;
    directory = dos_path.substr(2);
  } else {
    directory = dos_directory_text(place.dos_components);
  }
  // Commands and relative host operations run in the current drive's directory.
  if (drive == machine.current_drive && chdir(place.host_path.c_str()) != 0)
    return kDosPathNotFound;
  // Reached only when every check and any chdir succeeded, so a failed change keeps the old
  // directory.
  machine.current_dirs[drive] = directory;
  return kDosOk;
}

DosError dos_current_directory(const DosMachine& machine, int drive, std::string& directory) {
  directory.clear();
  drive = drive_or_current(machine, drive);
  if (!is_mounted(machine, drive)) return kDosInvalidDrive;
  std::string_view text = machine.current_dirs[drive];
  // "\SONGS\OLD\" is given as "SONGS\OLD". The root "\" is already empty after this step, which is
  // why the next one tests for empty again.
  if (!text.empty() && text.front() == '\\') text.remove_prefix(1);
  // The last byte may be the second half of a double-byte character such as 955C.
  if (!text.empty() && text.back() == '\\' && byte_class_map(text).back() == '0') {
    text.remove_suffix(1);
  }
  directory = std::string(text);
  return kDosOk;
}

std::string dos_current_host_directory(const DosMachine& machine) {
  if (!is_mounted(machine, machine.current_drive)) return {};
  return host_directory_of(machine, machine.current_drive);
}

int64_t dos_free_space(const DosMachine& machine, int drive) {
  drive = drive_or_current(machine, drive);
  if (!is_mounted(machine, drive)) return -1;
  struct statvfs fs;
  if (statvfs(host_directory_of(machine, drive).c_str(), &fs) != 0) return -1;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize; 1000 blocks of 4096
  // bytes give 4096000. Both are widened first so that the product is formed in 64 bits.
  return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

}  // namespace quon
