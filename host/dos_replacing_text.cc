#include "host/dos_replacing_text.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/all_signals_held.h"
#include "host/dos_paths.h"

namespace quon {

namespace {

// The temporary being written, for remove_unfinished_text. A signal handler reaches only static
// storage; the name changes only with every signal blocked, so a handler never sees half of it.
char g_unfinished[PATH_MAX];

void note_unfinished(const std::string& host_path) {
  const size_t length = host_path.size() < sizeof g_unfinished ? host_path.size() : 0;
  std::memcpy(g_unfinished, host_path.data(), length);
  g_unfinished[length] = '\0';
}

mode_t permissions_of_a_new_file() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Forgets the temporary, which is gone or about to be.
void forget(DosReplacingText& file) {
  {
    AllSignalsHeld held;
    if (file.text.host_path == g_unfinished) g_unfinished[0] = '\0';
  }
  file.text.host_path.clear();
}

}  // namespace

DosReplacingText::~DosReplacingText() {
  dos_discard_text(*this);
}

DosError dos_create_replacing_text(const DosMachine& machine, std::string_view path,
                                   DosReplacingText& file) {
  dos_discard_text(file);
  // Refused as dos_create_text refuses.
  std::string host_path;
  bool exists = false;
  mode_t mode = 0;
  if (DosError refused = text_to_write(machine, path, host_path, exists, mode)) return refused;
  std::string target = host_path;
  if (!exists) {
    mode = permissions_of_a_new_file();
  } else {
    // Through a symbolic link the text replaces the file that the link names, as writing
    // through the link would have; the link stays.
    char* real = realpath(host_path.c_str(), nullptr);
    if (real == nullptr) return dos_error_of(errno);
    target = real;
    std::free(real);
  }
  // Hidden, and in the target's own directory, so that the rename never crosses file systems.
  const size_t slash = target.rfind('/');
  std::string temporary = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".XXXXXX";
  int fd = -1;
  {
    AllSignalsHeld held;
    fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd >= 0) note_unfinished(temporary);
  }
  if (fd < 0) return dos_error_of(errno);
  file.text.host_path = temporary;
  file.text.file = fdopen(fd, "wb");
  if (file.text.file == nullptr) {
    const int error = errno;
    close(fd);
    dos_discard_text(file);
    return dos_error_of(error);
  }
  file.target = target;
  file.mode = mode;
  return kDosOk;
}

DosError dos_commit_text(DosReplacingText& file) {
  dos_close(file.text);
  if (file.text.host_path.empty()) return kDosFileNotFound;
  const std::string& temporary = file.text.host_path;
  const bool placed = chmod(temporary.c_str(), file.mode) == 0 &&
                      rename(temporary.c_str(), file.target.c_str()) == 0;
  if (!placed) unlink(temporary.c_str());
  forget(file);  // committed or gone: nothing is left to discard
  return placed ? kDosOk : kDosAccessDenied;
}

void dos_discard_text(DosReplacingText& file) {
  dos_close(file.text);
  if (file.text.host_path.empty()) return;
  unlink(file.text.host_path.c_str());
  forget(file);
}

void remove_unfinished_text() {
  if (g_unfinished[0] == '\0') return;
  const int saved_errno = errno;
  unlink(g_unfinished);
  g_unfinished[0] = '\0';
  errno = saved_errno;
}

}  // namespace quon
