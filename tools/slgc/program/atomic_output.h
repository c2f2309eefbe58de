// An output file that appears whole or not at all: it is written under a temporary name in its
// own directory and renamed into place only when complete.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

namespace slg {

class AtomicOutput {
 public:
  AtomicOutput() = default;
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;
  ~AtomicOutput();  // removes the temporary file unless it was committed

  // Creates the temporary file beside `path`; messages name the output `shown` (the name the
  // user gave). False with a message when that fails.
  bool open(const std::string& path, const std::string& shown, std::string* error);
  FILE* file() const { return file_; }

  // Puts what was written in place of `path`. A new file (`existing` null) gets the permissions
  // the umask allows. An existing one is replaced by the rename with its permissions, owner and
  // group; where the rename would lose the old file's other hard links, or an owner or group that
  // cannot be given to the new file, the content is copied into the old file instead, once room
  // for it is known to be there.
  bool commit(const struct stat* existing, std::string* error);

 private:
  bool write_in_place(const struct stat& existing, std::string* error);
  void discard();

  std::string path_;
  std::string shown_;
  std::string temporary_;
  FILE* file_ = nullptr;
  std::vector<char> buffer_;  // stdio buffer of file_
};

// Makes the signals that end a program (an interrupt, a hang-up, a termination, a quit, a CPU
// time limit and the like) remove the temporary file being written first. A file-size limit is
// no signal to die of: the write fails and is reported.
void remove_temporary_on_signals();

}  // namespace slg
