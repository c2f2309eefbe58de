/*
 * Writes output to a temporary file in the target's own directory and renames it over the target
 * on commit. The order is open, write through the stream, then commit; whatever is not committed
 * is removed by the destructor. The temporary name is also kept in a global buffer, which holds
 * one name at a time, so that a signal handler can remove the file when the program is killed.
 */
#include "atomic_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace slg {
namespace {

// The temporary file being written, for the signal handler (which may only make plain calls).
char g_temporary[4096];

// Restoring the default action and raising the signal again lets the process die of that signal,
// so its parent sees the true cause.
void on_signal(int signal_number) {
  if (g_temporary[0] != '\0') unlink(g_temporary);
  ::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// A name that does not fit with its terminator is dropped rather than cut, because a cut name
// could make the handler unlink some other file.
void note_temporary(const std::string& name) {
  if (name.size() < sizeof g_temporary) {
    memcpy(g_temporary, name.c_str(), name.size() + 1);
  } else {
    g_temporary[0] = '\0';
  }
}

}  // namespace

void remove_temporary_on_signals() {
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(s, on_signal);
}

AtomicOutput::~AtomicOutput() {
  discard();
}

bool AtomicOutput::open(const std::string& path, std::string* error) {
  path_ = path;
  size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  // Staying in the target's directory keeps the later rename within one file system. "a/b.txt"
  // gives "a/.slgc-XXXXXX", and mkstemp fills in the X's in place.
  temporary_ = directory + ".slgc-XXXXXX";
  int fd = mkstemp(temporary_.data());
  if (fd < 0) {
    *error = "cannot create a file in " + (directory.empty() ? std::string(".") : directory) +
             ": " + strerror(errno);
    temporary_.clear();
    return false;
  }
  note_temporary(temporary_);
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    // No stream owns the descriptor yet, so discard() would not close it.
    close(fd);
    *error = std::string("cannot write: ") + strerror(errno);
    discard();
    return false;
  }
  buffer_.resize(1 << 20);
  // The buffer must be set before the first write and outlive the stream, which is why it is a
  // member.
  setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  return true;
}

bool AtomicOutput::commit(std::string* error) {
  struct stat existing;
  mode_t mode;
  // mkstemp creates a file only its owner can use, so the final permissions are worked out here.
  if (stat(path_.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = fflush(file_) == 0 && ferror(file_) == 0 && fchmod(fileno(file_), mode) == 0;
  std::string reason = ok ? "" : strerror(errno);
  // The stream is closed even after a failure, but an earlier error keeps its message.
  if (fclose(file_) != 0 && ok) {
    ok = false;
    reason = strerror(errno);
  }
  // fclose releases the stream even when it fails, so discard() must not close it again.
  file_ = nullptr;
  if (!ok) {
    *error = "cannot write " + path_ + ": " + reason;
    discard();
    return false;
  }
  if (rename(temporary_.c_str(), path_.c_str()) != 0) {
    *error = "cannot write " + path_ + ": " + strerror(errno);
    discard();
    return false;
  }
  temporary_.clear();
  g_temporary[0] = '\0';
  return true;
}

// Works in any state and may be repeated: each step is skipped once its resource is gone.
void AtomicOutput::discard() {
  if (file_ != nullptr) {
    fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    temporary_.clear();
  }
  g_temporary[0] = '\0';
}

}  // namespace slg
