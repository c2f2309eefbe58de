/*
 * Reads a song into memory in blocks and checks its size twice: from the file's status before it
 * is opened, and again while reading, since standard input may have no size to ask for. A refusal
 * before the reading starts leaves `data` as it was; a later one leaves in it what was read.
 */
#include "libs/converter/song_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace converter {
namespace {

constexpr const char* kTooLarge = "is too large for a song of these formats";

}  // namespace

bool read_song_file(const std::string& path, uint64_t largest, std::string& data,
                    std::string& error) {
  FILE* in = stdin;
  if (path != "-") {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
      error = strerror(errno);
      return false;
    }
    if (!S_ISREG(info.st_mode)) {
      error = S_ISDIR(info.st_mode) ? "is a directory" : "is not a plain file";
      return false;
    }
    if (static_cast<uint64_t>(info.st_size) > largest) {
      error = kTooLarge;
      return false;
    }
    in = fopen(path.c_str(), "rb");
    if (in == nullptr) {
      error = strerror(errno);
      return false;
    }
  }
  data.clear();
  struct stat opened;
  // Only saves regrowing the string; when the size is unknown or too large, the loop below still
  // keeps the bound.
  if (fstat(fileno(in), &opened) == 0 && S_ISREG(opened.st_mode) &&
      static_cast<uint64_t>(opened.st_size) <= largest) {
    data.reserve(static_cast<size_t>(opened.st_size));
  }
  char buffer[1 << 16];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) {
    data.append(buffer, n);
    // Stops at most one buffer past the bound, however long the input is.
    if (data.size() > largest) break;
  }
  bool failed = ferror(in) != 0;
  // Kept before fclose, which may change errno.
  int number = errno;
  if (in != stdin) fclose(in);
  if (failed) {
    error = strerror(number);
    return false;
  }
  if (data.size() > largest) {
    error = kTooLarge;
    return false;
  }
  return true;
}

}  // namespace converter
