#include "tools/quon-view/player_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quon {

namespace {

constexpr int kSongDescriptor = 3;
constexpr int kCannotRun = 127;
constexpr long kStopWaitMs = 1000;  // for the player to end on SIGTERM before it is killed
constexpr long kStopPollNs = 10 * 1000 * 1000;

// The process group of the player that runs, for a signal handler: 0 while none runs.
volatile sig_atomic_t g_player_group = 0;

void write_all(int descriptor, const char* text) {
  size_t length = std::strlen(text);
  while (length > 0) {
    ssize_t n = write(descriptor, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

// The last line of what the player wrote on its error output.
std::string last_error_line(int errors) {
  if (errors < 0) return {};
  off_t size = lseek(errors, 0, SEEK_END);
  if (size <= 0) return {};
  // Only the last 4096 bytes are read: of 10000 bytes, those from 5904 on. A longer last line
  // loses its beginning.
  off_t from = size > 4096 ? size - 4096 : 0;
  std::string text(static_cast<size_t>(size - from), '\0');
  ssize_t got = pread(errors, text.data(), text.size(), from);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  size_t line = text.find_last_of("\r\n");
  return line == std::string::npos ? text : text.substr(line + 1);
}

// An empty result means a good end: with status 0, anything on the error output is ignored.
// Otherwise the player's own last line goes before the bare signal or status.
std::string how_it_ended(int status, int errors) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  std::string said = last_error_line(errors);
  if (!said.empty()) return said;
  if (WIFSIGNALED(status))
    return "the player was ended by signal " + std::to_string(WTERMSIG(status));
  return "the player ended with status " + std::to_string(WEXITSTATUS(status));
}

// Does not wait for the child, so a pid still held here must have been reaped before, or it stays
// behind as a zombie.
void forget(PlayerProcess& process) {
  if (process.errors >= 0) close(process.errors);
  process = PlayerProcess{};
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void become_player(const char* program, char* const* argv, pid_t parent, int song,
                                int errors) {
  // A group of its own, which everything it starts joins, so that all of it is ended at once; and
  // should quon-view be killed past its handlers, the player goes with it.
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(kCannotRun);  // quon-view is gone already
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Above the standard descriptors first, so that none of the moves below overwrites another.
  int high_song = fcntl(song, F_DUPFD_CLOEXEC, 10);
  int high_errors = errors >= 0 ? fcntl(errors, F_DUPFD_CLOEXEC, 10) : -1;
  int nothing = open("/dev/null", O_RDWR);
  if (high_song < 0 || nothing < 0) _exit(kCannotRun);
  dup2(nothing, STDIN_FILENO);
  dup2(nothing, STDOUT_FILENO);
  if (high_errors >= 0) dup2(high_errors, STDERR_FILENO);
  dup2(high_song, kSongDescriptor);
  execv(program, argv);
  write_all(STDERR_FILENO, "cannot run ");
  write_all(STDERR_FILENO, program);
  write_all(STDERR_FILENO, "\n");
  _exit(kCannotRun);
}

long milliseconds_since(const timespec& then) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The nanosecond part may be negative and still adds up: from 1.9 s to 2.1 s is 1000 - 800 =
  // 200.
  return (now.tv_sec - then.tv_sec) * 1000 + (now.tv_nsec - then.tv_nsec) / 1000000;
}

// Whether a process of the group is left (one that has died but waits to be reaped counts: its
// leader is reaped here, the rest by whoever adopted them).
bool group_left(pid_t group) {
  return kill(-group, 0) == 0 || errno != ESRCH;
}

// Ends the whole group: SIGTERM, and SIGKILL to what is left after the grace time. The leader,
// quon-view's child, is reaped; `status` gets how it ended when it had not been reaped before.
// Async-signal-safe, for the handlers of ending signals too.
void end_group(pid_t group, bool leader_reaped, int& status) {
  kill(-group, SIGTERM);
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (!leader_reaped && waitpid(group, &status, WNOHANG) != 0) leader_reaped = true;
    if (leader_reaped && !group_left(group)) return;
    if (milliseconds_since(start) > kStopWaitMs) break;
    timespec pause{0, kStopPollNs};
    nanosleep(&pause, nullptr);
  }
  kill(-group, SIGKILL);
  if (!leader_reaped) {
    while (waitpid(group, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

void forget_group(PlayerProcess& process) {
  g_player_group = 0;
  forget(process);
}

}  // namespace

// On success the caller owns the descriptor; on failure it is -1. Its offset is left behind the
// last byte, so reading straight on from it finds nothing.
Outcome memory_file(const std::string& bytes, int& descriptor) {
  descriptor = memfd_create("quon-view-song", MFD_CLOEXEC);
  if (descriptor < 0)
    return Outcome::Failed(std::string("no file for the song: ") + strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, since close may change errno.
      int number = errno;
      close(descriptor);
      descriptor = -1;
      return Outcome::Failed(std::string("no room for the song: ") + strerror(number));
    }
    done += static_cast<size_t>(n);
  }
  return Outcome::Done();
}

Outcome start_player(const std::vector<std::string>& command, int song, PlayerErrors errors,
                     PlayerProcess& process) {
  stop_player(process);
  if (command.empty()) return Outcome::Failed("no player");
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  if (errors == PlayerErrors::kKept) {
    process.errors = memfd_create("quon-view-player-errors", MFD_CLOEXEC);
    if (process.errors < 0)
      return Outcome::Failed(std::string("cannot start the player: ") + strerror(errno));
  }
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    int number = errno;
    forget(process);
    return Outcome::Failed(std::string("cannot start the player: ") + strerror(number));
  }
  if (pid == 0) become_player(command[0].c_str(), argv.data(), parent, song, process.errors);
  setpgid(pid, pid);  // the child does it too: whichever comes first, the group is there
  process.pid = pid;
  g_player_group = pid;
  return Outcome::Done();
}

bool player_running(PlayerProcess& process, std::string& trouble) {
  trouble.clear();
  if (process.pid < 0) return false;
  int status = 0;
  pid_t ended = waitpid(process.pid, &status, WNOHANG);
  if (ended == 0) return true;
  if (ended == process.pid) trouble = how_it_ended(status, process.errors);
  // What the player left running (a wrapper's child sent to the background) ends with it.
  int ignored = 0;
  end_group(process.pid, true, ignored);
  forget_group(process);
  return false;
}

void wait_for_player(PlayerProcess& process, std::string& trouble) {
  trouble.clear();
  if (process.pid < 0) return;
  int status = 0;
  pid_t ended;
  do {
    ended = waitpid(process.pid, &status, 0);
  } while (ended < 0 && errno == EINTR);
  if (ended == process.pid) trouble = how_it_ended(status, process.errors);
  int ignored = 0;
  end_group(process.pid, true, ignored);
  forget_group(process);
}

void stop_player(PlayerProcess& process) {
  if (process.pid >= 0) {
    int status = 0;
    end_group(process.pid, false, status);
  }
  forget_group(process);
}

void end_player_from_signal() {
  pid_t group = g_player_group;
  if (group <= 0) return;
  int saved_errno = errno;
  int status = 0;
  end_group(group, false, status);
  g_player_group = 0;
  errno = saved_errno;
}

}  // namespace quon
