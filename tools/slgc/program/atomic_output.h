// An output file that appears whole or not at all: it is written under a temporary name in its
// own directory and renamed into place only when complete.
#pragma once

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

  // Creates the temporary file beside `path`. False with a message when that fails.
  bool open(const std::string& path, std::string* error);
  FILE* file() const { return file_; }

  // Closes the file and renames it to `path`, replacing a file of that name and keeping its
  // permissions (a new file gets those the umask allows).
  bool commit(std::string* error);

 private:
  void discard();

  std::string path_;
  std::string temporary_;
  FILE* file_ = nullptr;
  std::vector<char> buffer_;  // stdio buffer of file_
};

// Makes an interrupt, a hang-up or a termination remove the temporary file being written.
void remove_temporary_on_signals();

}  // namespace slg
