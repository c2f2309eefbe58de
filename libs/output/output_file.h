// An output that appears whole or not at all. A file is written under a temporary name in its own
// directory and renamed into place only when complete; standard output, a device, a FIFO or a
// terminal is written into only then, from an unnamed temporary file that nothing can leave
// behind. So a conversion that fails writes nothing anywhere.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "libs/output/output_target.h"

namespace tool_output {

class OutputFile {
 public:
  // `program` names the temporary files (".slgc-XXXXXX") and the program in messages.
  explicit OutputFile(std::string program) : program_(std::move(program)) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // removes what was written unless it was committed

  // Makes the file the output is written into while it is made. Empty when done, else the
  // message.
  std::string open(const OutputTarget& target);
  FILE* file() const { return file_; }
  // Instead of writing into file(): takes the finished file at `path` (nothing written yet) as
  // the output, moved to the temporary's place where it lies on the same file system, so that a
  // large result is not copied. Only a regular file that no other name (a symbolic or a hard
  // link) reaches is taken. False where it cannot be moved; it stays where it is then.
  bool adopt(const std::string& path);

  // Whether a file target may take the place of a file that bears its name when it is placed.
  enum class Placing {
    kReplace,
    // Only while the name is free: the test and the placing are one step (a rename that does
    // not replace, else a hard link, else the name taken with O_EXCL first), so that a file
    // another writer made meanwhile is never replaced. A stream is written into all the same.
    kOnlyNew,
  };

  // Puts what was written in place. A new file gets the permissions the umask allows. An
  // existing one is replaced by the rename with its permissions, owner and group; where the
  // rename would lose the old file's other hard links, or an owner or group that cannot be given
  // to the new file, the content is copied into the old file instead, once room for it is known
  // to be there. A stream or standard output is written into. Empty when done, else the message
  // (with kOnlyNew and a file of the name: "NAME: exists; it is not replaced").
  std::string commit(Placing placing = Placing::kReplace);

 private:
  std::string commit_file(Placing placing);
  std::string place_only_new();
  std::string write_in_place();
  std::string copy_into_stream();
  void discard();

  std::string program_;
  OutputTarget target_;
  std::string temporary_;  // the named temporary file of a file target
  FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // stdio buffer of file_, not cleared: only written into
};

// Writes `bytes` to the target as one whole output. Empty when done, else the message.
std::string write_output(const std::string& program, const OutputTarget& target,
                         std::string_view bytes);

// Removes the temporary file being written, if any: for a program with signal handlers of its
// own, which calls it from them. Async-signal-safe.
void remove_unfinished_output();

// Makes the signals that end a program (an interrupt, a hang-up, a termination, a quit, a CPU
// time limit and the like) remove the temporary file being written first. A file-size limit is
// no signal to die of: the write fails and is reported.
void remove_temporary_on_signals();

}  // namespace tool_output
