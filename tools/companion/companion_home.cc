#include "tools/companion/companion_home.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace quon {

namespace {

std::string directory_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

const char* setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace

std::string own_program_path() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

std::string home_directory(const std::string& program_path) {
  const char* home = setting("QUON_HOME");
  if (home == nullptr) return directory_of(program_path);
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(home, error);
  std::string text = error ? std::string(home) : path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string system_program(const std::string& program_path) {
  const char* system = setting("QUON_SYSTEM");
  if (system != nullptr) return system;
  return directory_of(program_path) + "/quon-system";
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
