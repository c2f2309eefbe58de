// What an output path names, found before anything is written: a file to replace (its symlinks
// followed), a new file, a device, FIFO or terminal to write into, or the program's own standard
// output. What cannot be written safely is refused.
#pragma once

#include <sys/stat.h>

#include <string>

namespace tool_output {

struct OutputTarget {
  enum Kind {
    kNewFile,         // `path` does not exist yet
    kFile,            // `path` is a regular file, described by `info`
    kStream,          // `path` is a device, a FIFO or a terminal: written into, never replaced
    kStandardOutput,  // "-", or a path that names the program's standard output (/dev/stdout)
  };
  Kind kind = kNewFile;
  std::string name;  // what messages call it: the path meant, or "standard output"
  std::string path;  // the file itself, after the symlinks that lead to it
  struct stat info = {};
  // A file, there already or to be made, rather than a stream.
  bool is_file() const { return kind == kFile || kind == kNewFile; }
};

// Finds what `given` names for `program` (the name its messages give): "-" is standard output,
// and a file that exists under another letter case is the one meant, as a DOS name means it.
// `target.name` is set even when this fails. Empty when found, else the message (without the
// name) for what is not written: a directory, a socket, a symlink loop, a path that cannot be
// looked up, a standard output that is closed.
std::string find_output_target(const std::string& program, const std::string& given,
                               OutputTarget& target);

// Whether writing the target would replace the file at `input_path`: the same file under any of
// its names (a symbolic link, a hard link, another letter case), which an output may never be
// (messages.h: kReplacesTheInput).
bool replaces(const OutputTarget& target, const std::string& input_path);

}  // namespace tool_output
