#include "host/installed_places.h"

#include <sys/stat.h>

#include <filesystem>

// The paths from bin/ to the install's libexec/quon and share/quon (share/CMakeLists.txt).
#if !defined(QUON_LIBEXEC_FROM_BIN) || !defined(QUON_DATA_FROM_BIN)
#error "the build names the installed places relative to bin/"
#endif
// And the path from libexec/quon/, where the full-screen system lies, to share/.
#if !defined(QUON_SHARE_FROM_LIBEXEC)
#error "the build names the installed catalogues relative to libexec/quon/"
#endif

namespace quon {

namespace {

// The build tree keeps everything in one directory; an installed program finds its file through
// the path from bin/ that the build was configured with.
std::string beside_or_installed(const std::string& directory, const std::string& name,
                                const char* installed_from_here) {
  std::error_code error;
  std::filesystem::path here = std::filesystem::absolute(directory, error);
  std::string beside = (here / name).lexically_normal().string();
  struct stat st;
  if (stat(beside.c_str(), &st) == 0) return beside;
  return (here / installed_from_here / name).lexically_normal().string();
}

}  // namespace

std::string program_directory(const std::string& program_path) {
  size_t slash = program_path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : program_path.substr(0, slash);
}

std::string shipped_system_program(const std::string& program_directory) {
  return beside_or_installed(program_directory, "quon-system", QUON_LIBEXEC_FROM_BIN);
}

std::string shipped_configuration(const std::string& program_directory) {
  return beside_or_installed(program_directory, "quon.cfg", QUON_DATA_FROM_BIN);
}

std::string shipped_catalogue(const std::string& system_directory, const std::string& language) {
  return beside_or_installed(system_directory, "locale/" + language + "/LC_MESSAGES/quon.mo",
                             QUON_SHARE_FROM_LIBEXEC);
}

}  // namespace quon
