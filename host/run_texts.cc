#include "host/run_texts.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/all_signals_held.h"

namespace quon {

namespace {

// The host paths, each ended by a 0 byte. A signal handler reaches only static storage, and these
// change only with every signal blocked, so a handler never sees half of a change.
char* g_paths = nullptr;
size_t g_length = 0;
size_t g_capacity = 0;

}  // namespace

void note_run_text(const std::string& host_path) {
  if (host_path.empty()) return;
  AllSignalsHeld held;
  const size_t wanted = g_length + host_path.size() + 1;
  if (wanted > g_capacity) {
    size_t capacity = g_capacity == 0 ? 4096 : g_capacity;
    while (capacity < wanted) capacity *= 2;
    char* grown = static_cast<char*>(std::realloc(g_paths, capacity));
    if (grown == nullptr) return;  // not noted: the text stays, as a text the user had would
    g_paths = grown;
    g_capacity = capacity;
  }
  std::memcpy(g_paths + g_length, host_path.c_str(), host_path.size() + 1);
  g_length = wanted;
}

void forget_run_texts() {
  AllSignalsHeld held;
  g_length = 0;
}

void remove_run_texts() {
  const int saved_errno = errno;
  size_t at = 0;
  while (at < g_length) {
    unlink(g_paths + at);
    at += std::strlen(g_paths + at) + 1;
  }
  g_length = 0;
  errno = saved_errno;
}

}  // namespace quon
