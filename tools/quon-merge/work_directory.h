// The run's own work directory and what goes when the run ends, whichever way: at its end, on a
// failure, when a signal that ends a program stops it (SIGINT, SIGTERM, SIGHUP, SIGQUIT, ...:
// libs/output/ending_signals.h), and (by the next run) after a SIGKILL. The
// user's files are never in it (the inputs are symbolic links, removed as links).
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

  // Makes a fresh directory in $TMPDIR and from then on removes it when a signal stops the run;
  // first removes there the work directories of runs that were killed outright. Returns empty,
  // or why it could not be made.
  std::string make();
  const std::string& path() const { return path_; }

 private:
  // Marks the directory as this live run's, for the later runs that look for abandoned ones.
  void hold_run_lock();

  std::string path_;
  int lock_ = -1;
};

// Children that run side by side: ended before the work directory goes on a signal.
void note_child(pid_t child);
void forget_child(pid_t child);

}  // namespace quon
