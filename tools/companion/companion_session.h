// The companion's working session: it publishes its vector, starts the system, answers the
// system's service calls while it runs, and after a hand-over runs the command and starts the
// system again; when the system ends any other way, the session ends with it.
#pragma once

#include <string>
#include <vector>

#include "host/dos_machine.h"

namespace quon {

constexpr int kDefaultVector = 96;  // 60h, the first of the PC's user interrupts

struct SessionSettings {
  std::string home;                    // host directory of quon.cfg, no trailing "/"
  std::string program_path;            // the companion's own real path, for $0
  std::string system_path;             // the program to start as the system
  std::vector<std::string> arguments;  // the system's command line after its name
  int vector = kDefaultVector;
};

// Runs the session. Returns the status to end with: the system's exit status, or 128 + the signal
// that ended it; 1 when the session could not be set up (with a message on standard error). A
// SIGTERM, SIGHUP or SIGINT to the companion is passed on to the running system as SIGTERM; once
// the system (or a command being run) has ended, the socket directory is removed and the
// companion ends by that signal.
int run_session(const SessionSettings& settings, const DosMachine& machine);

}  // namespace quon
