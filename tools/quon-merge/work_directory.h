// The run's own work directory and what goes when the run ends, whichever way: at its end, on a
// failure, and when SIGINT, SIGTERM or SIGHUP stops it. The user's files are never in it (the
// inputs are symbolic links, removed as links).
#pragma once

#include <sys/types.h>

#include <string>

namespace quon {

class WorkDirectory {
 public:
  WorkDirectory() = default;
  ~WorkDirectory();
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  // Makes a fresh directory in $TMPDIR and from then on removes it when a signal stops the run.
  // Returns empty, or why it could not be made.
  std::string make();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A file being written beside one of the user's (the merged SMF before its rename into place):
// removed too when a signal stops the run. nullptr: none any more.
void note_temporary_file(const char* host_path);

// Children that run side by side: ended before the work directory goes on a signal.
void note_child(pid_t child);
void forget_child(pid_t child);

}  // namespace quon
