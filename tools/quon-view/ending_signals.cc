/*
 * Installs one handler for the ending signals: it ends the player, runs the stored cleanup, then
 * lets the signal itself end the program.
 */
#include "tools/quon-view/ending_signals.h"

#include <csignal>

#include "libs/output/ending_signals.h"
#include "tools/quon-view/player_process.h"

namespace quon {

namespace {

void (*volatile g_cleanup)() = nullptr;

void on_ending_signal(int signal_number) {
  end_player_from_signal();
  if (void (*cleanup)() = g_cleanup) cleanup();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);  // delivered when the handler returns
}

void take(int signal_number) {
  struct sigaction before {};
  if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  // Other signals wait while the handler runs, so a second ending signal cannot break into the
  // cleanup.
  sigfillset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void end_player_on_signals(void (*cleanup)()) {
  // Stored before any handler is installed, so the first signal already finds it.
  g_cleanup = cleanup;
  for (int s : tool_output::ending_signals()) take(s);
}

}  // namespace quon
