// Runs a piece of a test as an ordinary user, for checks that the superuser would pass anyway
// (it may write and read everything). Test code only.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace quon {

enum class UnprivilegedRun { kPassed, kFailed, kNotPossible };

// Runs `check` in a child process: as it is when the test does not run as the superuser, else
// as the user "nobody" (65534). The check must make its own files; its result is the child's.
inline UnprivilegedRun run_unprivileged(const std::function<bool()>& check) {
  pid_t child = fork();
  if (child < 0) return UnprivilegedRun::kNotPossible;
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return UnprivilegedRun::kFailed;
  if (WEXITSTATUS(status) == 77) return UnprivilegedRun::kNotPossible;
  return WEXITSTATUS(status) == 0 ? UnprivilegedRun::kPassed : UnprivilegedRun::kFailed;
}

}  // namespace quon
