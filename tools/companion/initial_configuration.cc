/*
 * Puts a first configuration file in place so that a failure at any step leaves the target's name
 * as it was. copy_configuration turns away a target that exists, reads the source into memory, and
 * only then makes directories and writes a temporary file beside the target. The helpers leave the
 * cause of a failure in errno, which the caller turns into the message, so no call that may change
 * errno can come between.
 */
#include "tools/companion/initial_configuration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/installed_places.h"

namespace quon {

namespace {

// Every missing directory of `directory`, from the top down.
Outcome make_directories(const std::string& directory) {
  // The search starts at 1 to skip the root's slash: "/home/u/.config" gives "/home", "/home/u",
  // then the whole path once no slash is left. EEXIST also passes for a plain file, and the next
  // part below it then fails.
  for (size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
    std::string part = directory.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return Outcome::Failed("cannot make " + part + ": " + std::string(std::strerror(errno)));
    }
    if (slash == std::string::npos) return Outcome::Done();
  }
}

bool read_whole(const std::string& path, std::string& text) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[1 << 14];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  // close may change errno, and the caller still has to report why open or read failed.
  int error = errno;
  close(fd);
  errno = error;
  return got == 0;
}

bool write_whole(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

Outcome copy_configuration(const std::string& source, const std::string& target) {
  struct stat st;
  if (lstat(target.c_str(), &st) == 0) {
    return Outcome::Failed(target + " exists; it was left as it is");
  }
  std::string text;
  if (!read_whole(source, text))
    return Outcome::Failed("cannot read " + source + ": " + std::string(std::strerror(errno)));
  const std::string directory = program_directory(target);
  if (Outcome made = make_directories(directory); !made.ok()) return made;

  // Written whole under a temporary name, then linked to its name: the link fails where a file
  // has come meanwhile, so nothing is ever replaced, and no half-written quon.cfg is ever seen.
  std::string temporary = directory + "/.quon.cfg-XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0)
    return Outcome::Failed("cannot write in " + directory + ": " +
                           std::string(std::strerror(errno)));
  // The umask can only be read by setting it, so it is put back at once. mkstemp makes the file
  // 0600; with a umask of 022 the copy becomes 0644.
  mode_t mask = umask(0);
  umask(mask);
  int error = write_whole(fd, text) && fchmod(fd, 0666 & ~mask) == 0 && fsync(fd) == 0 ? 0 : errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && link(temporary.c_str(), target.c_str()) != 0) error = errno;
  unlink(temporary.c_str());
  if (error == EEXIST) return Outcome::Failed(target + " exists; it was left as it is");
  if (error != 0) return Outcome::Failed("cannot write " + target + ": " + std::strerror(error));
  return Outcome::Done();
}

}  // namespace quon
