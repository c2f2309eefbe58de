#include "tools/companion/companion_home.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "host/installed_places.h"

namespace quon {

std::string own_program_path() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

std::string system_program(const std::string& program_path) {
  const char* system = std::getenv("QUON_SYSTEM");
  if (system != nullptr && system[0] != '\0') return system;
  return shipped_system_program(program_directory(program_path));
}

std::string home_text_for_system(const DosMachine& machine, const std::string& home) {
  std::string with_slash = home == "/" ? home : home + "/";
  std::string dos_form;
  if (dos_path_of_host(machine, with_slash, dos_form) == 0 && !dos_form.empty()) {
    if (dos_form.back() != '\\') dos_form += '\\';
    return dos_form;
  }
  // Outside the drives, the host path as the system's texts write it, so that the view finds it
  // again whatever its names hold.
  std::string text;
  system_path_of_host(machine, with_slash, text);
  return text;
}

}  // namespace quon
