#include "libs/output/output_target.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "libs/output/file_names.h"
#include "libs/output/messages.h"
#include "libs/output/standard_descriptors.h"

namespace tool_output {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows in one path

// The name a chain of symlinks ends at, where that name does not exist (yet); empty when found.
std::string end_of_dangling_link(std::string path, std::string& end) {
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
      end = path;
      return "";
    }
    if (!S_ISLNK(info.st_mode)) break;  // it came into being meanwhile
    char target[PATH_MAX];
    ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) return strerror(errno);
    target[n] = '\0';
    path = target[0] == '/' ? std::string(target) : directory_of(path) + target;
  }
  return strerror(ELOOP);
}

}  // namespace

std::string find_output_target(const std::string& program, const std::string& given,
                               OutputTarget& target) {
  target = OutputTarget();
  if (given == "-") {
    target.kind = OutputTarget::kStandardOutput;
    target.name = "standard output";
    return standard_output_is_open() ? "" : "is closed";
  }
  std::string existing = find_ignoring_case(given);
  const std::string& path = existing.empty() ? given : existing;
  target.name = path;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) return strerror(errno);
    // Nothing there, or a symlink to nothing: the file is made where the links lead.
    target.kind = OutputTarget::kNewFile;
    return end_of_dangling_link(path, target.path);
  }
  struct stat standard_output;
  if (fstat(STDOUT_FILENO, &standard_output) == 0 && standard_output.st_dev == info.st_dev &&
      standard_output.st_ino == info.st_ino) {
    target.kind = OutputTarget::kStandardOutput;
    target.name = "standard output";
    target.path = path;
    return standard_output_is_open() ? "" : "is closed";
  }
  target.info = info;
  if (S_ISREG(info.st_mode)) {
    target.kind = OutputTarget::kFile;
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && !S_ISLNK(link.st_mode)) {
      target.path = path;
      return "";
    }
    // Replaced beside the file the links lead to, so that the links stay and point at it.
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return strerror(errno);
    target.path = real;
    free(real);
    return "";
  }
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode)) {
    target.kind = OutputTarget::kStream;
    target.path = path;
    return "";
  }
  if (S_ISDIR(info.st_mode)) return std::string(kIsADirectory);
  return "is not a file, a device or a FIFO; " + program + " does not write it";
}

bool replaces(const OutputTarget& target, const std::string& input_path) {
  return target.kind == OutputTarget::kFile && same_file(input_path, target.path);
}

}  // namespace tool_output
