// The signals whose default action ends a program, but for the crash signals, which a crash
// handler hands on: sent by a user, a terminal, another process, a timer or a limit. A program that
// must leave things in order when it ends (the terminal, a player it started, a file half written,
// a work directory) takes each of them: this is the one list of them, for every shipped program.
#pragma once

#include <vector>

namespace tool_output {

// SIGHUP, SIGINT, SIGQUIT and SIGTERM first, then the rest (SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
// the profiling timers, the limits, the real-time signals and the others whose default ends the
// program). The crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) are not among them.
std::vector<int> ending_signals();

}  // namespace tool_output
