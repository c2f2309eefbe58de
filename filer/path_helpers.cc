#include "filer/path_helpers.h"

#include <algorithm>

#include "base/sjis.h"

namespace quon {

void read_drive_info(AppState& state) {
  state.current_drive = state.machine.current_drive;
  state.drive_count = std::min(state.machine.drive_count, 26);
}

void load_drive_path(const AppState& state, int drive, std::string& entry) {
  if (!entry.empty() || drive < 1 || drive > 26) return;
  entry = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
  std::string directory;
  if (dos_current_directory(state.machine, drive, directory) != 0) return;
  if (!directory.empty()) entry += directory + "\\";
}

void apply_drive_path(AppState& state, int drive, const std::string& entry) {
  dos_select_drive(state.machine, drive);
  if (entry.empty()) return;
  std::string directory = entry;
  // A root keeps its backslash; a last byte 5C that is the second half of a character stays.
  if (directory.size() > 3 && directory.back() == '\\' && byte_class_map(directory).back() == '0') {
    directory.pop_back();
  }
  dos_change_directory(state.machine, directory);
}

}  // namespace quon
