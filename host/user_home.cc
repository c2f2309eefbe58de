/*
 * Takes the home directory from the environment first and the password database second, and holds
 * both to the same absolute-path test.
 */
#include "host/user_home.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "host/dos_paths.h"

namespace quon {

std::string user_home_directory() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') return {};
  return normal_host_path(home);
}

}  // namespace quon
