#include "libs/output/output_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "libs/output/ending_signals.h"
#include "libs/output/escaped_name.h"
#include "libs/output/file_names.h"

namespace tool_output {
namespace {

// The temporary file being written, for the signal handler (which may only make plain calls).
char g_temporary[4096];

constexpr size_t kBufferSize = 1 << 20;

void on_signal(int signal_number) {
  remove_unfinished_output();
  ::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void note_temporary(const std::string& name) {
  if (name.size() < sizeof g_temporary) {
    memcpy(g_temporary, name.c_str(), name.size() + 1);
  } else {
    g_temporary[0] = '\0';
  }
}

// Holds the ending signals back while a file is rewritten in place, so that none cuts it short.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : ending_signals()) sigaddset(&held, s);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
};

// Writes all of `data` at `at`, or at the descriptor's position when `at` is negative.
bool write_all(int fd, const char* data, size_t n, off_t at) {
  while (n > 0) {
    ssize_t done = at < 0 ? write(fd, data, n) : pwrite(fd, data, n, at);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    n -= static_cast<size_t>(done);
    if (at >= 0) at += done;
  }
  return true;
}

}  // namespace

void remove_unfinished_output() {
  if (g_temporary[0] != '\0') unlink(g_temporary);
}

void remove_temporary_on_signals() {
  for (int s : ending_signals()) {
    if (s == SIGXFSZ) continue;  // below
    // A signal ignored from the start stays ignored (an interrupt, for a job in the background).
    struct sigaction before;
    if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::signal(s, on_signal);
  }
  ::signal(SIGXFSZ, SIG_IGN);
}

OutputFile::~OutputFile() {
  discard();
}

std::string OutputFile::open(const OutputTarget& target) {
  target_ = target;
  if (!target.is_file()) {
    file_ = tmpfile();
    if (file_ == nullptr) return std::string("cannot make a temporary file: ") + strerror(errno);
    return "";
  }
  std::string directory = directory_of(target.path);
  temporary_ = directory + "." + program_ + "-XXXXXX";
  int fd;
  {
    SignalsHeld held;  // a signal now would find the file made but not yet noted
    fd = mkstemp(temporary_.data());
    if (fd >= 0) note_temporary(temporary_);
  }
  if (fd < 0) {
    temporary_.clear();
    return "cannot create a file in " +
           escaped_name(directory.empty() ? std::string(".") : directory) + ": " + strerror(errno);
  }
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    std::string message = std::string("cannot write: ") + strerror(errno);
    close(fd);
    discard();
    return message;
  }
  buffer_.reset(new char[kBufferSize]);
  setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
  return "";
}

bool OutputFile::adopt(const std::string& path) {
  if (!target_.is_file() || temporary_.empty() || file_ == nullptr) return false;
  // Opened before it moves: what is placed is the file that was finished, whatever the name
  // holds meanwhile. Only a file that nothing else names is taken: through a symbolic link or
  // a second hard link it would be somebody's file, whose rights the placing would change.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat taken, made;
  FILE* adopted = nullptr;
  // It takes the group the temporary was given in the target's directory, as written there
  // it would have had (a set-group-ID directory gives its own).
  const bool fits =
      fstat(fd, &taken) == 0 && S_ISREG(taken.st_mode) && taken.st_nlink == 1 &&
      fstat(fileno(file_), &made) == 0 &&
      (taken.st_gid == made.st_gid || fchown(fd, static_cast<uid_t>(-1), made.st_gid) == 0);
  if (fits) adopted = fdopen(fd, "r+b");
  if (adopted == nullptr) {
    close(fd);
    return false;
  }
  if (rename(path.c_str(), temporary_.c_str()) != 0) {  // another file system, for one
    fclose(adopted);
    return false;
  }
  fclose(file_);
  file_ = adopted;
  return true;
}

std::string OutputFile::commit(Placing placing) {
  std::string message = target_.is_file() ? commit_file(placing) : copy_into_stream();
  discard();
  return message;
}

std::string OutputFile::commit_file(Placing placing) {
  if (placing == Placing::kOnlyNew && target_.kind == OutputTarget::kFile) {
    return escaped_name(target_.name) + ": exists; it is not replaced";
  }
  const struct stat* existing = target_.kind == OutputTarget::kFile ? &target_.info : nullptr;
  int fd = fileno(file_);
  bool ok = fflush(file_) == 0 && ferror(file_) == 0;
  std::string reason = ok ? "" : strerror(errno);
  bool in_place = false;
  if (ok && existing != nullptr) {
    struct stat written;
    // The old file's owner and group first (a change of owner clears the set-id bits), then its
    // permissions. An owner that cannot be given, or other hard links, keep the old file.
    in_place = existing->st_nlink > 1 ||
               (fstat(fd, &written) == 0 &&
                (written.st_uid != existing->st_uid || written.st_gid != existing->st_gid) &&
                fchown(fd, existing->st_uid, existing->st_gid) != 0);
    if (!in_place && fchmod(fd, existing->st_mode & 07777) != 0) {
      ok = false;
      reason = strerror(errno);
    }
  } else if (ok) {
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) {
      ok = false;
      reason = strerror(errno);
    }
  }
  if (ok && in_place) return write_in_place();
  if (fclose(file_) != 0 && ok) {
    ok = false;
    reason = strerror(errno);
  }
  file_ = nullptr;
  if (!ok) return "cannot write " + escaped_name(target_.name) + ": " + reason;
  if (placing == Placing::kOnlyNew) return place_only_new();
  SignalsHeld held;  // the name stays noted exactly as long as the file bears it
  if (rename(temporary_.c_str(), target_.path.c_str()) != 0) {
    return "cannot write " + escaped_name(target_.name) + ": " + strerror(errno);
  }
  temporary_.clear();
  g_temporary[0] = '\0';
  return "";
}

std::string OutputFile::place_only_new() {
  const char* from = temporary_.c_str();
  const char* to = target_.path.c_str();
  const std::string exists = escaped_name(target_.name) + ": exists; it is not replaced";
  SignalsHeld held;  // as in commit_file; and no ending between taking a name and filling it
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return exists;
    // A file system without that rename: a hard link is made only where no name is, and the
    // temporary's own name then goes.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
      return "cannot write " + escaped_name(target_.name) + ": " + strerror(errno);
    }
    if (link(from, to) == 0) {
      unlink(from);
    } else if (errno == EEXIST) {
      return exists;
    } else {
      // Nor hard links: the name is taken by a file made only where none is, and replaced by
      // the output, which nobody else would replace meanwhile.
      int reserved = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (reserved < 0) {
        return errno == EEXIST
                   ? exists
                   : "cannot write " + escaped_name(target_.name) + ": " + strerror(errno);
      }
      close(reserved);
      if (rename(from, to) != 0) {
        const int number = errno;
        unlink(to);
        return "cannot write " + escaped_name(target_.name) + ": " + strerror(number);
      }
    }
  }
  temporary_.clear();
  g_temporary[0] = '\0';
  return "";
}

std::string OutputFile::write_in_place() {
  const struct stat& existing = target_.info;
  auto fail = [&](int number, const char* what) {
    return "cannot write " + escaped_name(target_.name) + ": " + strerror(number) + what;
  };
  const char* unchanged = " (it was left unchanged)";
  int from = fileno(file_);
  struct stat written;
  if (fstat(from, &written) != 0) return fail(errno, unchanged);
  off_t size = written.st_size;
  int to = ::open(target_.path.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (to < 0) return fail(errno, unchanged);
  struct stat now;
  if (fstat(to, &now) != 0 || now.st_dev != existing.st_dev || now.st_ino != existing.st_ino) {
    close(to);
    return "cannot write " + escaped_name(target_.name) + ": it was replaced while " + program_ +
           " was working";
  }
  // Room first: a file-size limit or a full disk must stop this before the old content changes.
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(size) > limit.rlim_cur) {
    close(to);
    return fail(EFBIG, unchanged);
  }
  if (size > now.st_size && fallocate(to, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    int number = errno;
    close(to);
    return fail(number, unchanged);
  }
  SignalsHeld held;
  std::vector<char> buffer(kBufferSize);
  for (off_t at = 0; at < size;) {
    errno = 0;
    ssize_t n = pread(from, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !write_all(to, buffer.data(), static_cast<size_t>(n), at)) {
      int number = n < 0 || errno != 0 ? errno : EIO;
      close(to);
      return fail(number, " (it may be incomplete)");
    }
    at += n;
  }
  if (ftruncate(to, size) != 0) {
    int number = errno;
    close(to);
    return fail(number, " (it may be incomplete)");
  }
  if (close(to) != 0) return fail(errno, " (it may be incomplete)");
  return "";
}

std::string OutputFile::copy_into_stream() {
  auto fail = [&](int number) {
    return "cannot write " + escaped_name(target_.name) + ": " + strerror(number);
  };
  if (fflush(file_) != 0) return fail(errno);
  int destination = STDOUT_FILENO;
  if (target_.kind == OutputTarget::kStream) {
    destination = ::open(target_.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (destination < 0) return fail(errno);
  }
  rewind(file_);
  std::vector<char> buffer(kBufferSize);
  int number = 0;
  size_t n;
  while (number == 0 && (n = fread(buffer.data(), 1, buffer.size(), file_)) > 0) {
    errno = 0;
    if (!write_all(destination, buffer.data(), n, -1)) number = errno != 0 ? errno : EIO;
  }
  if (number == 0 && ferror(file_)) number = EIO;
  if (destination != STDOUT_FILENO && close(destination) != 0 && number == 0) number = errno;
  return number == 0 ? "" : fail(number);
}

void OutputFile::discard() {
  if (file_ != nullptr) {
    fclose(file_);
    file_ = nullptr;
  }
  SignalsHeld held;
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    temporary_.clear();
  }
  g_temporary[0] = '\0';
}

std::string write_output(const std::string& program, const OutputTarget& target,
                         std::string_view bytes) {
  OutputFile output(program);
  if (std::string message = output.open(target); !message.empty()) return message;
  errno = 0;
  if (fwrite(bytes.data(), 1, bytes.size(), output.file()) != bytes.size()) {
    return "cannot write " + escaped_name(target.name) + ": " + strerror(errno != 0 ? errno : EIO);
  }
  return output.commit();
}

}  // namespace tool_output
