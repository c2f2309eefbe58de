#include "work_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/output/ending_signals.h"
#include "libs/output/escaped_name.h"
#include "libs/output/messages.h"
#include "libs/output/output_file.h"
#include "progress.h"

namespace quon {

namespace {

namespace fs = std::filesystem;

// The signals that stop a run: every one that ends a program, but a file-size limit, which only
// fails the write that passes it (on_file_size_limit).
const std::vector<int>& stop_signals() {
  static const std::vector<int> signals = [] {
    std::vector<int> taken = tool_output::ending_signals();
    std::erase(taken, SIGXFSZ);
    return taken;
  }();
  return signals;
}
// What a stop renames the work directory to before emptying it.
constexpr char kStoppedSuffix[] = ".stopped";
// The file in a work directory that its run holds locked while it lives.
constexpr char kRunLock[] = "quon-merge.lock";
constexpr int kMostChildren = 256;

// What the signal handler removes. A handler reaches only static storage; the main flow writes
// it with the signals blocked, so the handler never sees half of a name.
struct StopCleanup {
  char directory[PATH_MAX];
  // Where the directory is moved before it is emptied: conversions that run on other threads
  // can then make nothing more in it.
  char moved[PATH_MAX];
  pid_t children[kMostChildren];
};
StopCleanup stop_cleanup;

// Blocks the stop signals while it lives.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : stop_signals()) sigaddset(&held, signal_number);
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
  end_line_in_place_on_signal();
  for (pid_t child : stop_cleanup.children) {
    if (child > 0 && kill(-child, SIGTERM) != 0) kill(child, SIGTERM);
  }
  for (pid_t& child : stop_cleanup.children) {
    if (child <= 0) continue;
    await_group_end(child);
    child = 0;
  }
  tool_output::remove_unfinished_output();  // the merged SMF or text on its way to its place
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

// A file-size limit is no reason to die with the work directory left behind: the write that
// passes it fails ("File too large"), is reported and the run cleans up. A handler, not SIG_IGN,
// so that the tools get the signal's default again when they start.
void on_file_size_limit(int) {}

void catch_stop_signals() {
  // Orphans of the tools come to this process, so that a stop can wait for them too.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  struct sigaction limit {};
  limit.sa_handler = on_file_size_limit;
  sigemptyset(&limit.sa_mask);
  struct sigaction limit_before {};
  sigaction(SIGXFSZ, nullptr, &limit_before);
  if (limit_before.sa_handler != SIG_IGN) sigaction(SIGXFSZ, &limit, nullptr);
  struct sigaction action {};
  action.sa_handler = stop_on_signal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : stop_signals()) sigaddset(&action.sa_mask, signal_number);
  for (int signal_number : stop_signals()) {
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
    return "TMPDIR=" + tool_output::escaped_text(setting) + ": " + std::strerror(errno) +
           " (the run's work directory goes there)";
  }
  if (!S_ISDIR(st.st_mode)) {
    return "TMPDIR=" + tool_output::escaped_text(setting) +
           ": not a directory (the run's work directory goes there)";
  }
  std::error_code error;
  place = fs::absolute(setting, error).lexically_normal().string();
  if (error) return "TMPDIR=" + tool_output::escaped_text(setting) + ": " + error.message();
  while (place.size() > 1 && place.back() == '/') place.pop_back();
  return {};
}

// The name of a work directory as make() gives it ("QM" and mkdtemp's six letters and digits),
// or as a stop moves it aside before emptying it.
bool is_work_directory_name(std::string_view name) {
  if (name.ends_with(kStoppedSuffix)) name.remove_suffix(std::strlen(kStoppedSuffix));
  return name.size() == 8 && name.starts_with("QM") &&
         std::all_of(name.begin() + 2, name.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
         });
}

// Work directories in `place` that runs killed outright (SIGKILL, a crash) left behind: those of
// this user that hold a run's lock that no process holds any more. A run holds its lock while
// it lives, and the kernel lets go of it however the run ends, so a directory whose run still
// works (or that is none of ours) is never touched.
void remove_abandoned_work_directories(const std::string& place) {
  DIR* listing = opendir(place.c_str());
  if (listing == nullptr) return;
  std::vector<std::pair<std::string, int>> abandoned;  // with the lock that keeps it ours
  while (const dirent* entry = readdir(listing)) {
    if (!is_work_directory_name(entry->d_name)) continue;
    const std::string directory = place + "/" + entry->d_name;
    struct stat st;
    if (lstat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
      continue;
    }
    const std::string lock_path = directory + "/" + kRunLock;
    const int lock = open(lock_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (lock < 0) continue;
    if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
      abandoned.emplace_back(directory, lock);
    } else {
      close(lock);
    }
  }
  closedir(listing);
  for (const auto& [directory, lock] : abandoned) {
    std::error_code ignored;
    fs::remove_all(directory, ignored);  // symbolic links are removed as links
    close(lock);
  }
}

}  // namespace

std::string WorkDirectory::make() {
  std::string place;
  if (std::string wrong = temporary_directory(place); !wrong.empty()) return wrong;
  remove_abandoned_work_directories(place);
  // A name that fits 8.3 as it is, so that its DOS path stays its own.
  std::string pattern = (place == "/" ? "" : place) + "/QMXXXXXX";
  SignalsHeld held;
  if (mkdtemp(pattern.data()) == nullptr) {
    return "cannot make a work directory in " + tool_output::about_file(place, errno);
  }
  path_ = pattern;
  copy_name(stop_cleanup.directory, path_.c_str());
  copy_name(stop_cleanup.moved, (path_ + kStoppedSuffix).c_str());
  catch_stop_signals();
  hold_run_lock();
  return {};
}

void WorkDirectory::hold_run_lock() {
  // Locked under a name of its own and only then given the name that later runs look for, so
  // that none of them ever finds it unlocked. A file system without locks only loses the
  // clearing up after a kill.
  const std::string fresh = path_ + "/" + kRunLock + ".new";
  lock_ = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (lock_ < 0) return;
  if (flock(lock_, LOCK_EX) != 0 || rename(fresh.c_str(), (path_ + "/" + kRunLock).c_str()) != 0) {
    unlink(fresh.c_str());
  }
}

WorkDirectory::~WorkDirectory() {
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
  if (lock_ >= 0) close(lock_);
  SignalsHeld held;
  stop_cleanup.directory[0] = '\0';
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
