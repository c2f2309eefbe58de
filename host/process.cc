#include "host/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "host/plain_command.h"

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

// `command_line` in `host_directory`, directly when it needs no shell (`words`) and else with
// /bin/sh -c; `own_group`: in a process group of its own; `output_path`: where its standard
// output and error go (empty: where this process's go).
pid_t spawn(const std::string& command_line, const std::string& host_directory, bool own_group,
            const std::string& output_path = {}) {
  // Everything the child needs is made before the fork: after it only async-signal-safe calls.
  std::vector<std::string> words;
  if (output_path.empty() || !split_plain_command(command_line, words)) {
    words = {"/bin/sh", "sh", "-c", command_line};
  } else {
    words.insert(words.begin(), words.front());
  }
  std::vector<char*> argv;
  for (size_t i = 1; i < words.size(); ++i) argv.push_back(words[i].data());
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    if (own_group) setpgid(0, 0);
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!output_path.empty()) {
      int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0) _exit(127);
    }
    if (!host_directory.empty() && chdir(host_directory.c_str()) != 0) {
      write_error(host_directory.c_str(), std::strerror(errno));
      _exit(127);
    }
    execv(words[0].c_str(), argv.data());
    write_error(words[0].c_str(), std::strerror(errno));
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

pid_t start_host_command(const std::string& command_line, const std::string& host_directory,
                         const std::string& output_path) {
  return spawn(command_line, host_directory, true, output_path);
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
