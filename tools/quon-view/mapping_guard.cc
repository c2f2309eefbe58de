#include "tools/quon-view/mapping_guard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>

namespace quon {

namespace {

// quon-view holds a file or two at a time; a few more slots cost nothing.
constexpr int kGuards = 8;

// What the handler reads: plain atomics, set before a slot is taken and cleared after it is left.
struct Guard {
  std::atomic<uintptr_t> start{0};  // 0: the slot is free
  std::atomic<uintptr_t> end{0};
  std::atomic<bool> cut{false};
};
Guard g_guards[kGuards];
uintptr_t g_page_size = 4096;
struct sigaction g_previous;

// The previous handler's part: called as it asked to be, or the default action restored so
// that the crash, happening again when this handler returns, ends the program as it would have.
void hand_on(int sig, siginfo_t* info, void* context) {
  if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
    g_previous.sa_sigaction(sig, info, context);
  } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(sig);
  } else {
    signal(sig, SIG_DFL);
    if (info == nullptr || info->si_code <= 0) raise(sig);  // sent, not a crash: send it on
  }
}

void on_bus_error(int sig, siginfo_t* info, void* context) {
  if (info != nullptr && info->si_code > 0) {
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Guard& guard : g_guards) {
      const uintptr_t start = guard.start.load();
      const uintptr_t end = guard.end.load();
      if (start == 0 || address < start || address >= end) continue;
      // The rest of the mapping from the lost page on, as zeros: a file cut short lost its end.
      const uintptr_t page = address & ~(g_page_size - 1);
      void* zeros = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
      if (zeros == MAP_FAILED) break;
      guard.cut.store(true);
      return;
    }
  }
  hand_on(sig, info, context);
}

// Installs the handler, again where another took its place since (the terminal layer's, which
// puts back what it found when it stops), keeping the one found to hand crashes on to.
void install_handler() {
  struct sigaction current {};
  if (sigaction(SIGBUS, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == on_bus_error) return;
  long page = sysconf(_SC_PAGESIZE);
  if (page > 0) g_page_size = static_cast<uintptr_t>(page);
  g_previous = current;
  struct sigaction action {};
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, nullptr);
}

}  // namespace

int guard_mapping(const void* start, size_t size) {
  install_handler();
  const auto first = reinterpret_cast<uintptr_t>(start);
  for (int i = 0; i < kGuards; ++i) {
    Guard& guard = g_guards[i];
    if (guard.start.load() != 0) continue;
    guard.cut.store(false);
    guard.end.store(first + size);
    guard.start.store(first);
    return i;
  }
  return -1;
}

bool mapping_was_cut(int guard) {
  return guard >= 0 && guard < kGuards && g_guards[guard].cut.load();
}

void release_mapping(int guard) {
  if (guard < 0 || guard >= kGuards) return;
  g_guards[guard].start.store(0);
  g_guards[guard].end.store(0);
}

}  // namespace quon
