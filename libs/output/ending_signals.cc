#include "libs/output/ending_signals.h"

#include <csignal>

namespace tool_output {

std::vector<int> ending_signals() {
  std::vector<int> signals = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,
                              SIGALRM,   SIGUSR1, SIGUSR2, SIGPOLL, SIGPROF,
                              SIGVTALRM, SIGXCPU, SIGXFSZ, SIGSYS,  SIGTRAP};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
  // Those the C library keeps for itself lie below SIGRTMIN.
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}

}  // namespace tool_output
