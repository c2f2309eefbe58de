#include "host/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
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

// The terminal whose foreground this process has, or -1: no terminal, or run in the background.
// A child run on it gets the foreground, as a shell gives it to a job.
int foreground_terminal() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (isatty(fd) && tcgetpgrp(fd) == getpgrp()) return fd;
  }
  return -1;
}

// Makes `group` the terminal's foreground. From a group that is not in the foreground this
// would raise SIGTTOU, which is blocked for the call. Async-signal-safe.
bool give_terminal(int terminal, pid_t group) {
  sigset_t ttou, previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  int result;
  do {
    result = tcsetpgrp(terminal, group);
  } while (result != 0 && errno == EINTR);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result == 0;
}

// `command_line` in `host_directory`, directly when it needs no shell (`words`) and else with
// /bin/sh -c; `own_group`: in a process group of its own; `terminal` (or -1): the terminal whose
// foreground that group takes, with the job-control signals at their defaults, as a shell starts
// a job; `output_path`: where its standard output and error go (empty: where this process's go).
pid_t spawn(const std::string& command_line, const std::string& host_directory, bool own_group,
            int terminal, const std::string& output_path = {}) {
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
    if (terminal >= 0) {
      give_terminal(terminal, getpid());
      for (int signal_number : {SIGTSTP, SIGTTIN, SIGTTOU}) signal(signal_number, SIG_DFL);
    }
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

int status_of(int wait_status) {
  return WIFEXITED(wait_status)     ? WEXITSTATUS(wait_status)
         : WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status)
                                    : -1;
}

// An ending signal (a hang-up, a termination) that comes while the child runs goes on to the
// child's group, which a shell's job would have shared with this process; this process ends by
// it once the child is gone, through whatever handled the signal before.
constexpr int kPassedOnSignals[] = {SIGHUP, SIGTERM};
volatile sig_atomic_t g_pass_to = 0;  // the child (or -its group) while it runs
volatile sig_atomic_t g_ending_signal = 0;

void pass_on(int signal_number) {
  int saved_errno = errno;
  if (g_ending_signal == 0) g_ending_signal = signal_number;
  if (g_pass_to != 0) kill(static_cast<pid_t>(g_pass_to), signal_number);
  errno = saved_errno;
}

// Stopped (Ctrl+Z in the child): the terminal comes back here and this process's own job stops,
// so that the shell above it has the terminal; once the job goes on, the child has it again. With
// no shell above (this process's group leads the session) nothing could bring the job back, so
// the child only goes on.
void stopped_child(int terminal, pid_t child) {
  if (tcgetpgrp(terminal) == child) give_terminal(terminal, getpgrp());
  if (getsid(0) != getpgrp()) kill(0, SIGSTOP);
  if (tcgetpgrp(terminal) == getpgrp()) give_terminal(terminal, child);  // not when run by "bg"
  kill(-child, SIGCONT);
}

int wait_for_child(pid_t child, int terminal) {
  for (;;) {
    int wait_status = 0;
    pid_t done = waitpid(child, &wait_status, terminal >= 0 ? WUNTRACED : 0);
    if (done < 0 && errno == EINTR) continue;
    if (done != child) return -1;
    if (!WIFSTOPPED(wait_status)) return status_of(wait_status);
    stopped_child(terminal, child);
  }
}

// After the child: the terminal back to this process, unless another live group holds it (the
// shell, when this job went on in the background). False when the terminal is gone (hung up).
bool take_terminal_back(int terminal, pid_t child) {
  pid_t holder = tcgetpgrp(terminal);
  if (holder < 0) return false;
  if (holder == getpgrp()) return true;
  if (holder != child && kill(-holder, 0) == 0) return true;
  return give_terminal(terminal, getpgrp());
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

  struct sigaction passing {};
  passing.sa_handler = pass_on;
  sigfillset(&passing.sa_mask);
  // No SA_RESTART: the wait is interrupted and goes round its loop, so the signal goes on even
  // where the handler runs only once the call it came in has returned (ThreadSanitizer defers
  // handlers so, and a restarted waitpid would return only when the child is gone). The calls
  // made meanwhile retry on EINTR.
  passing.sa_flags = 0;
  struct sigaction old_passed[std::size(kPassedOnSignals)] = {};
  g_ending_signal = 0;
  for (size_t i = 0; i < std::size(kPassedOnSignals); ++i) {
    sigaction(kPassedOnSignals[i], nullptr, &old_passed[i]);
    // An ignored hang-up (nohup) stays ignored, for the child too.
    if (old_passed[i].sa_handler != SIG_IGN) sigaction(kPassedOnSignals[i], &passing, nullptr);
  }

  const int terminal = foreground_terminal();
  const bool job = terminal >= 0;
  pid_t child = spawn(command_line, host_directory, job, terminal);
  int result = -1;
  bool hung_up = false;
  if (child > 0) {
    g_pass_to = job ? -child : child;
    if (g_ending_signal != 0) kill(static_cast<pid_t>(g_pass_to), g_ending_signal);
    if (job) give_terminal(terminal, child);
    result = wait_for_child(child, terminal);
    g_pass_to = 0;
    hung_up = job && !take_terminal_back(terminal, child);
  }

  for (size_t i = 0; i < std::size(kPassedOnSignals); ++i) {
    sigaction(kPassedOnSignals[i], &old_passed[i], nullptr);
  }
  sigaction(SIGINT, &old_interrupt, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  // A terminal that hung up while the child had it sent its SIGHUP to the child's group only.
  int ending = g_ending_signal != 0 ? g_ending_signal : hung_up ? SIGHUP : 0;
  g_ending_signal = 0;
  if (ending != 0) raise(ending);
  return result;
}

pid_t start_host_command(const std::string& command_line, const std::string& host_directory,
                         const std::string& output_path) {
  return spawn(command_line, host_directory, true, -1, output_path);
}

int finish_host_command(pid_t child) {
  return wait_for_child(child, -1);
}

}  // namespace quon
