#include <string>
#include <string_view>

#include "host/dos_machine.h"
#include "host/dos_paths.h"
#include "host/user_home.h"

namespace quon {

namespace {

std::string_view trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Reads "C=/;D=/home/me/midi" into the mounts. Empty items (a trailing ";") are allowed.
int read_drive_setting(std::string_view setting, std::array<std::string, 27>& mounts,
                       std::string& error) {
  size_t start = 0;
  while (start <= setting.size()) {
    size_t end = setting.find(';', start);
    if (end == std::string_view::npos) end = setting.size();
    std::string_view item = trimmed(setting.substr(start, end - start));
    start = end + 1;
    if (item.empty()) continue;

    char letter = item[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    bool has_letter = letter >= 'A' && letter <= 'Z' && item.size() >= 2 && item[1] == '=';
    std::string_view path = has_letter ? item.substr(2) : std::string_view();
    if (!has_letter || path.empty() || path[0] != '/') {
      error = "\"" + std::string(item) +
              "\" is not a drive letter, \"=\" and an absolute host path (as in C=/)";
      return 1;
    }
    std::string& mount = mounts[letter - 'A' + 1];
    if (!mount.empty()) {
      error = "\"" + std::string(item) + "\" mounts drive " + letter + " again";
      return 1;
    }
    mount = normal_host_path(path);
  }
  return 0;
}

}  // namespace

int start_dos_machine(DosMachine& machine, const char* drives_setting, const std::string& host_cwd,
                      std::string& error) {
  error.clear();
  std::array<std::string, 27> mounts;
  std::string_view setting = drives_setting != nullptr ? drives_setting : "";
  if (read_drive_setting(setting, mounts, error) != 0) return 1;
  bool any = false;
  for (const std::string& mount : mounts) any = any || !mount.empty();
  if (!any) {
    // The tree of a drive stops at its 1000th directory, which on a Linux root comes long
    // before /home: the user's own files get a drive of their own.
    mounts[3] = "/";
    if (std::string home = user_home_directory(); home != "/" && !home.empty()) mounts[4] = home;
  }

  machine = DosMachine{};
  machine.mounts = mounts;
  for (int drive = 1; drive <= 26; ++drive) {
    machine.current_dirs[drive] = "\\";
    if (!mounts[drive].empty()) {
      machine.drive_count = static_cast<int16_t>(drive);
      if (machine.current_drive == 0) machine.current_drive = static_cast<int16_t>(drive);
    }
  }

  std::vector<std::string> below;
  int drive = host_cwd.empty() || host_cwd[0] != '/'
                  ? 0
                  : deepest_mount(machine, normal_host_path(host_cwd), below);
  if (drive == 0) return 0;  // the lowest mounted letter, at its root
  machine.current_drive = static_cast<int16_t>(drive);
  std::string dos_path;
  // A directory on the way that cannot be shown in the 8.3 view leaves the drive at its root.
  if (dos_path_of_host(machine, normal_host_path(host_cwd) + "/", dos_path) == 0 &&
      dos_path[0] == 'A' + drive - 1) {
    machine.current_dirs[drive] = dos_path.substr(2);
  }
  return 0;
}

}  // namespace quon
