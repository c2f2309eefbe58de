#include "host/configuration_lookup.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "host/installed_places.h"
#include "host/user_home.h"

namespace quon {

namespace {

constexpr const char* kFileName = "quon.cfg";

// Works on the text alone: "/srv/q//quon.cfg" becomes "/srv/q/quon.cfg", the path need not exist
// and symbolic links are not followed.
std::string tidy(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().string();
}

// The base directories name absolute paths only; a relative one is ignored.
bool is_absolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

// A place holds the file when something other than a directory is there: a file that cannot be
// read is still the one meant, and its reading says what is wrong with it.
bool holds_file(const std::string& path) {
  // stat follows symbolic links, so a link whose target is gone does not count as a file.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// QUON_HOME when it is set and not empty, else null.
const char* named_home() {
  const char* quon_home = std::getenv("QUON_HOME");
  return quon_home != nullptr && quon_home[0] != '\0' ? quon_home : nullptr;
}

}  // namespace

std::string user_configuration_file() {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  if (is_absolute(config_home)) return tidy(std::string(config_home) + "/quon/" + kFileName);
  std::string home = user_home_directory();
  if (home.empty()) return {};
  return tidy(home + "/.config/quon/" + kFileName);
}

std::vector<std::string> configuration_places(const std::string& program_directory) {
  std::vector<std::string> places;
  if (const char* quon_home = named_home()) {
    // A home the user names is that home: a quon.cfg elsewhere is not the one meant.
    std::error_code error;
    std::filesystem::path home = std::filesystem::absolute(quon_home, error);
    places.push_back(
        tidy((error ? std::filesystem::path(quon_home) : home).string() + "/" + kFileName));
    return places;
  }
  if (std::string user = user_configuration_file(); !user.empty()) places.push_back(user);

  const char* config_dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string dirs = config_dirs != nullptr && config_dirs[0] != '\0' ? config_dirs : "/etc/xdg";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    std::string dir = dirs.substr(start, colon - start);
    if (is_absolute(dir.c_str())) places.push_back(tidy(dir + "/quon/" + kFileName));
    start = colon + 1;
  }
  places.push_back(shipped_configuration(program_directory));
  return places;
}

ConfigurationSearch find_configuration(const std::string& program_directory) {
  ConfigurationSearch search;
  search.home_named = named_home() != nullptr;
  for (const std::string& place : configuration_places(program_directory)) {
    search.tried.push_back(place);
    if (holds_file(place)) {
      search.found = place;
      break;
    }
  }
  return search;
}

std::string configuration_not_found(const ConfigurationSearch& search) {
  std::string places;
  for (const std::string& place : search.tried) places += (places.empty() ? "" : ", ") + place;
  if (search.home_named) return "no quon.cfg in QUON_HOME; looked for " + places;
  return "no quon.cfg found; looked for " + places;
}

std::string configuration_home(const std::string& configuration_file) {
  return program_directory(configuration_file);
}

ConfigurationSearch publish_configuration(const std::string& programs_directory) {
  ConfigurationSearch search = find_configuration(programs_directory);
  if (search.found.empty()) return search;
  // Both are set only after a hit, so a failed search leaves the environment as it was.
  setenv("QUON_HOME", configuration_home(search.found).c_str(), 1);
  setenv("QUON_BIN", programs_directory.c_str(), 1);
  return search;
}

}  // namespace quon
