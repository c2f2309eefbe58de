// What the output path of slgc names, found before anything is written: a file to replace (its
// symlinks followed), a new file, a device, FIFO or terminal to write into, or the program's own
// standard output. What cannot be written safely is refused.
#pragma once

#include <sys/stat.h>

#include <string>

namespace slg {

struct OutputTarget {
  enum Kind {
    kNewFile,         // `path` does not exist yet
    kFile,            // `path` is a regular file, described by `info`
    kStream,          // `path` is a device, a FIFO or a terminal: written into, never replaced
    kStandardOutput,  // the path names the program's standard output (as /dev/stdout does)
  };
  Kind kind = kNewFile;
  std::string path;  // the file itself, after the symlinks that lead to it
  struct stat info = {};
};

// Finds what `path` names. False with a message (without the path) for what slgc does not
// write: a directory, a socket, a symlink loop, a path that cannot be looked up.
bool find_output_target(const std::string& path, OutputTarget* target, std::string* error);

}  // namespace slg
