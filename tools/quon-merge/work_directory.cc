#include "work_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace quon {

namespace {

namespace fs = std::filesystem;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kMostChildren = 256;

// What the signal handler removes. A handler reaches only static storage; the main flow writes
// it with the signals blocked, so the handler never sees half of a name.
struct StopCleanup {
  char directory[PATH_MAX];
  // Where the directory is moved before it is emptied: conversions that run on other threads
  // can then make nothing more in it.
  char moved[PATH_MAX];
  char temporary[PATH_MAX];
  pid_t children[kMostChildren];
};
StopCleanup stop_cleanup;

// Blocks the stop signals while it lives.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : kStopSignals) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
};

void copy_name(char (&to)[PATH_MAX], const char* from) {
  size_t length = from == nullptr ? 0 : std::strlen(from);
  if (length >= sizeof to) length = 0;  // too long to keep: not removed on a signal
  std::memcpy(to, from == nullptr ? "" : from, length);
  to[length] = '\0';
}

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Empties the open directory `directory` with async-signal-safe calls only. Symbolic links are
// removed as links; what they point to is not touched.
void empty_directory(int directory, int depth) {
  alignas(dirent64) char entries[4096];
  // Entries removed while the directory is read may hide others: read it again until it is empty.
  for (int pass = 0; pass < 8; ++pass) {
    bool any = false;
    lseek(directory, 0, SEEK_SET);
    for (ssize_t got; (got = getdents64(directory, entries, sizeof entries)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
        at += entry->d_reclen;
        if (is_dot_or_dot_dot(entry->d_name)) continue;
        any = true;
        if (unlinkat(directory, entry->d_name, 0) == 0 || depth >= 4) continue;
        int inner = openat(directory, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (inner >= 0) {
          empty_directory(inner, depth + 1);
          close(inner);
        }
        unlinkat(directory, entry->d_name, AT_REMOVEDIR);
      }
    }
    if (!any) return;
  }
}

// Waits until every process of the child's group has ended: what the shell started comes to this
// process once the shell is gone (it is their subreaper).
void await_group_end(pid_t child) {
  for (;;) {
    if (waitpid(-child, nullptr, 0) > 0 || errno == EINTR) continue;
    break;
  }
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void stop_on_signal(int signal_number) {
  const int saved_errno = errno;
  for (pid_t child : stop_cleanup.children) {
    if (child > 0 && kill(-child, SIGTERM) != 0) kill(child, SIGTERM);
  }
  for (pid_t& child : stop_cleanup.children) {
    if (child <= 0) continue;
    await_group_end(child);
    child = 0;
  }
  if (stop_cleanup.temporary[0] != '\0') unlink(stop_cleanup.temporary);
  if (stop_cleanup.directory[0] != '\0') {
    const char* path = stop_cleanup.directory;
    if (stop_cleanup.moved[0] != '\0' && rename(path, stop_cleanup.moved) == 0) {
      path = stop_cleanup.moved;
    }
    int directory = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (directory >= 0) {
      empty_directory(directory, 0);
      close(directory);
    }
    rmdir(path);
  }
  // Ended by the signal, as the caller expects of a command that was stopped.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
  errno = saved_errno;
}

void catch_stop_signals() {
  // Orphans of the tools come to this process, so that a stop can wait for them too.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  struct sigaction action {};
  action.sa_handler = stop_on_signal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kStopSignals) sigaddset(&action.sa_mask, signal_number);
  for (int signal_number : kStopSignals) {
    struct sigaction before {};
    sigaction(signal_number, nullptr, &before);
    // A signal ignored by whoever started the run (nohup) stays ignored.
    if (before.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
  }
}

// Where work directories go: $TMPDIR, /tmp when it is unset or empty, as mkstemp's callers take
// it. A TMPDIR that names no directory is a mistake the user should hear of, not a place to
// guess around.
std::string temporary_directory(std::string& place) {
  const char* setting = std::getenv("TMPDIR");
  if (setting == nullptr || *setting == '\0') {
    place = "/tmp";
    return {};
  }
  struct stat st;
  if (stat(setting, &st) != 0) {
    return std::string("TMPDIR=") + setting + ": " + std::strerror(errno) +
           " (the run's work directory goes there)";
  }
  if (!S_ISDIR(st.st_mode)) {
    return std::string("TMPDIR=") + setting +
           ": not a directory (the run's work directory goes there)";
  }
  std::error_code error;
  place = fs::absolute(setting, error).lexically_normal().string();
  if (error) return std::string("TMPDIR=") + setting + ": " + error.message();
  while (place.size() > 1 && place.back() == '/') place.pop_back();
  return {};
}

}  // namespace

std::string WorkDirectory::make() {
  std::string place;
  if (std::string wrong = temporary_directory(place); !wrong.empty()) return wrong;
  // A name that fits 8.3 as it is, so that its DOS path stays its own.
  std::string pattern = (place == "/" ? "" : place) + "/QMXXXXXX";
  SignalsHeld held;
  if (mkdtemp(pattern.data()) == nullptr) {
    return "cannot make a work directory in " + place + ": " + std::strerror(errno);
  }
  path_ = pattern;
  copy_name(stop_cleanup.directory, path_.c_str());
  copy_name(stop_cleanup.moved, (path_ + ".stopped").c_str());
  catch_stop_signals();
  return {};
}

WorkDirectory::~WorkDirectory() {
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
  SignalsHeld held;
  stop_cleanup.directory[0] = '\0';
}

void note_temporary_file(const char* host_path) {
  SignalsHeld held;
  copy_name(stop_cleanup.temporary, host_path);
}

void note_child(pid_t child) {
  SignalsHeld held;
  for (pid_t& slot : stop_cleanup.children) {
    if (slot <= 0) {
      slot = child;
      return;
    }
  }
}

void forget_child(pid_t child) {
  SignalsHeld held;
  for (pid_t& slot : stop_cleanup.children) {
    if (slot == child) slot = 0;
  }
}

}  // namespace quon
