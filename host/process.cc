#include "host/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace quon {

namespace {

// Only async-signal-safe calls between fork and exec.
void write_error(const char* what, const char* detail) {
  const char* parts[] = {"quon: ", what, ": ", detail, "\n"};
  for (const char* part : parts) {
    ssize_t ignored = write(STDERR_FILENO, part, std::strlen(part));
    (void)ignored;
  }
}

// /bin/sh -c `command_line` in `host_directory`; `own_group`: in a process group of its own.
pid_t spawn(const std::string& command_line, const std::string& host_directory, bool own_group) {
  pid_t child = fork();
  if (child == 0) {
    if (own_group) setpgid(0, 0);
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!host_directory.empty() && chdir(host_directory.c_str()) != 0) {
      write_error(host_directory.c_str(), std::strerror(errno));
      _exit(127);
    }
    execl("/bin/sh", "sh", "-c", command_line.c_str(), static_cast<char*>(nullptr));
    write_error("/bin/sh", std::strerror(errno));
    _exit(127);
  }
  if (child > 0 && own_group) setpgid(child, child);  // both sides: whichever runs first
  return child > 0 ? child : -1;
}

}  // namespace

int run_host_command(const std::string& command_line, const std::string& host_directory) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old_interrupt {
  }, old_quit{};
  sigaction(SIGINT, &ignore, &old_interrupt);
  sigaction(SIGQUIT, &ignore, &old_quit);

  pid_t child = spawn(command_line, host_directory, false);
  int result = child > 0 ? finish_host_command(child) : -1;

  sigaction(SIGINT, &old_interrupt, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  return result;
}

pid_t start_host_command(const std::string& command_line, const std::string& host_directory) {
  return spawn(command_line, host_directory, true);
}

int finish_host_command(pid_t child) {
  int status = 0;
  pid_t done;
  do {
    done = waitpid(child, &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done != child) return -1;
  return WIFEXITED(status)     ? WEXITSTATUS(status)
         : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                               : -1;
}

}  // namespace quon
