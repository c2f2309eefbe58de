/*
 * Finds an existing file by listing its directory: the path is cut after its last slash, entries
 * are compared with the rest, and the smallest match is joined to the prefix again. Whether two
 * paths are one file is judged by device and inode, not by name.
 */
#include "libs/output/file_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>

namespace tool_output {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower takes no negative value but EOF, and a plain char may be negative.
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string find_ignoring_case(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) == 0) return path;
  std::string prefix = directory_of(path);
  std::string directory = prefix.empty() ? "." : prefix;
  std::string name = path.substr(prefix.size());
  // An empty path, or one that ends in a slash, has no last component to look for.
  if (name.empty()) return "";
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return "";
  std::string best;
  while (const dirent* entry = readdir(dir)) {
    std::string candidate = entry->d_name;
    if (same_ignoring_case(candidate, name) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  closedir(dir);
  return best.empty() ? "" : prefix + best;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace tool_output
