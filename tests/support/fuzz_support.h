// What the fuzz targets share: a property check that stops the run, and one scratch directory per
// run, removed when the run ends (a crash leaves it for a look).
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace quon {

inline void check(bool condition) {
  if (!condition) std::abort();
}

// A new directory <two letters>XXXXXX, made once on the first call, in memory (/dev/shm) where
// the machine has it and in /tmp otherwise: a fuzzer writes its files there at every input. The
// name fits 8.3 as it is, so its DOS path never depends on what the fuzzers running beside it
// make there.
inline const std::string& fuzz_scratch_directory(const char* two_letters) {
  static const std::string directory = [two_letters] {
    const bool in_memory = access("/dev/shm", W_OK | X_OK) == 0;
    std::string pattern = std::string(in_memory ? "/dev/shm/" : "/tmp/") + two_letters + "XXXXXX";
    check(mkdtemp(pattern.data()) != nullptr);
    return pattern;
  }();
  // Registered once the name is complete, so it runs before the name is destroyed.
  static const bool removed_at_exit = [] {
    return std::atexit([] {
             std::error_code ignored;
             std::filesystem::remove_all(directory, ignored);
           }) == 0;
  }();
  (void)removed_at_exit;
  return directory;
}

// The far end of a socket under test: sends the bytes (stopping early if the other side ends the
// connection), closes its sending side, takes whatever comes back until the other side closes,
// and closes the socket.
inline void send_then_drain(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) break;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  shutdown(fd, SHUT_WR);
  char sink[4096];
  while (recv(fd, sink, sizeof sink, 0) > 0) {
  }
  close(fd);
}

}  // namespace quon
