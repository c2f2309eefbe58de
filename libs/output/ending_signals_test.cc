/*
 * Checks the list of ending signals by its first four places, by the absence of duplicates and by
 * samples that must or must not be in it.
 */
#include "libs/output/ending_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <set>

namespace tool_output {
namespace {

TEST(EndingSignals, EverySignalThatEndsAProgramFromOutsideOnceAndNoCrash) {
  const std::vector<int> signals = ending_signals();
  const std::vector<int> first(signals.begin(), signals.begin() + 4);
  EXPECT_EQ(first, (std::vector<int>{SIGHUP, SIGINT, SIGQUIT, SIGTERM}));
  // A set drops duplicates, so equal sizes mean that each signal is listed once.
  EXPECT_EQ(std::set<int>(signals.begin(), signals.end()).size(), signals.size());
  auto holds = [&](int s) { return std::find(signals.begin(), signals.end(), s) != signals.end(); };
  for (int s :
       {SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGPROF, SIGRTMIN, SIGRTMAX}) {
    EXPECT_TRUE(holds(s)) << s;
  }
  // Besides the crash signals, SIGKILL and SIGSTOP cannot be caught, and SIGCHLD and SIGWINCH are
  // ignored by default.
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGKILL, SIGSTOP, SIGCHLD, SIGWINCH}) {
    EXPECT_FALSE(holds(s)) << s;
  }
}

}  // namespace
}  // namespace tool_output
