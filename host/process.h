// Running a host command line as a child process and waiting for its end, the way the DOS command
// interpreter ran one for the system: the tools, the compiler, the merger, and the companion's
// handed-over commands.
#pragma once

#include <sys/types.h>

#include <string>

namespace quon {

// Runs `command_line` with /bin/sh -c in `host_directory` (empty: the current working
// directory) and waits for its end, as a shell runs a job in the foreground: when this process
// has the terminal's foreground, the child gets a process group of its own and the foreground,
// so that Ctrl+C, Ctrl+\ and Ctrl+Z at the terminal reach only the child (and what it starts),
// and the terminal comes back here when it ends. A child stopped by Ctrl+Z stops this process's
// own job in turn, so that the shell above has the terminal, and goes on with it when the job is
// brought back; with no shell above (this process's group leads the session) it only goes on.
// Meanwhile SIGINT and SIGQUIT to this process are ignored, as system() does; SIGHUP and SIGTERM
// are passed on to the child and then end this process as they would have (through its own
// handlers), once the child is gone. A terminal that hung up while the child had it ends this
// process by SIGHUP the same way. A caller with a full screen hands the terminal back around it
// (SuspendScreenHost / ResumeScreenHost).
// Returns the child's exit status, 128 + the signal that ended it, or -1 when no child could be
// started. A directory that cannot be entered runs nothing: the child says so on standard error
// and ends with 127.
int run_host_command(const std::string& command_line, const std::string& host_directory);

// The same child started without waiting, for commands that may run side by side; this process's
// signals stay as they are. The child leads a process group of its own, so that it and what it
// started can be ended together (kill(-child, ...)). With an `output_path` the child's standard
// output and error go to that file (made anew), and a command line that needs no shell
// (host/plain_command.h) is started directly, without /bin/sh. Returns the child's process id, or
// -1 when none could be started.
pid_t start_host_command(const std::string& command_line, const std::string& host_directory,
                         const std::string& output_path = {});
// Waits for a child of start_host_command: its status as run_host_command gives it.
int finish_host_command(pid_t child);

}  // namespace quon
