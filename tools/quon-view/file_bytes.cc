/*
 * Opens plain files of bounded size and holds their bytes either in a string or in a guarded
 * memory mapping. OpenedFile::open yields a descriptor and a size, and FileBytes::of turns them
 * into bytes, falling back to read_at when mapping or guarding fails. Both classes own what they
 * hold and can only be moved, which leaves the source empty. A mapping outlives its descriptor, so
 * the OpenedFile may go once FileBytes::of has returned.
 */
#include "tools/quon-view/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "libs/output/messages.h"
#include "tools/quon-view/mapping_guard.h"

namespace quon {

namespace {

std::string size_text(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
  return text;
}

Outcome refused(const std::string& path, const struct stat& info) {
  if (S_ISDIR(info.st_mode)) {
    return Outcome::Failed(tool_output::about_file(path, tool_output::kIsADirectory));
  }
  if (!S_ISREG(info.st_mode)) {
    return Outcome::Failed(tool_output::about_file(path, tool_output::kNotAPlainFile));
  }
  if (static_cast<uint64_t>(info.st_size) > kLargestFile) {
    return Outcome::Failed(tool_output::about_file(
        path, "is too large to show (" + size_text(static_cast<uint64_t>(info.st_size)) +
                  "; quon-view shows files up to 1 GB)"));
  }
  return Outcome::Done();
}

}  // namespace

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = other.descriptor_;
    size_ = other.size_;
    other.descriptor_ = -1;
    other.size_ = 0;
  }
  return *this;
}

OpenedFile::~OpenedFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

Outcome OpenedFile::open(const std::string& path, OpenedFile& file) {
  // Closes whatever `file` held, so that after a failure below it is empty, with descriptor -1.
  file = OpenedFile{};
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return Outcome::Failed(tool_output::about_file(path, errno));
  if (Outcome refusal = refused(path, info); !refusal.ok()) return refusal;
  // Non-blocking, so that a FIFO that took the file's place since is refused below rather than
  // waited for; a plain file reads the same either way.
  int descriptor = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return Outcome::Failed(tool_output::about_file(path, errno));
  // The path may name another file by now, so the checks are repeated on the one really opened,
  // and its size is the one kept.
  if (fstat(descriptor, &info) != 0) {
    // Saved first, since close may overwrite errno.
    int number = errno;
    close(descriptor);
    return Outcome::Failed(tool_output::about_file(path, number));
  }
  if (Outcome refusal = refused(path, info); !refusal.ok()) {
    close(descriptor);
    return refusal;
  }
  file.descriptor_ = descriptor;
  file.size_ = static_cast<uint64_t>(info.st_size);
  return Outcome::Done();
}

OpenedFile OpenedFile::adopt(int descriptor, uint64_t size) {
  OpenedFile file;
  file.descriptor_ = descriptor;
  file.size_ = size;
  return file;
}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    unmap();
    owned_ = std::move(other.owned_);
    mapping_ = other.mapping_;
    size_ = other.size_;
    guard_ = other.guard_;
    other.owned_.clear();
    other.mapping_ = nullptr;
    other.size_ = 0;
    other.guard_ = -1;
  }
  return *this;
}

FileBytes::~FileBytes() {
  unmap();
}

void FileBytes::unmap() {
  if (mapping_ == nullptr) return;
  // The guard goes first: once unmapped, these addresses may be given to another mapping, which
  // the handler would then take for this one.
  release_mapping(guard_);
  munmap(mapping_, size_);
  mapping_ = nullptr;
  guard_ = -1;
}

// Bytes held in the string are a copy, so they answer false. Ask while the mapping is still held,
// as unmapping drops the guard.
bool FileBytes::changed() const {
  return mapping_ != nullptr && mapping_was_cut(guard_);
}

Outcome FileBytes::of(const OpenedFile& file, FileBytes& bytes) {
  bytes = FileBytes{};
  if (file.size() >= kSmallestMapped) {
    void* mapping = mmap(nullptr, file.size(), PROT_READ, MAP_PRIVATE, file.descriptor(), 0);
    int guard = mapping != MAP_FAILED ? guard_mapping(mapping, file.size()) : -1;
    if (guard >= 0) {
      madvise(mapping, file.size(), MADV_SEQUENTIAL);
      bytes.mapping_ = mapping;
      bytes.size_ = file.size();
      bytes.guard_ = guard;
      return Outcome::Done();
    }
    // Mapped but without a guard: given up, because a file cut short would then end the program by
    // SIGBUS.
    if (mapping != MAP_FAILED) munmap(mapping, file.size());
  }
  // Small, a file system that cannot map, or no guard left: read, no further than the size it had
  // (the file may grow meanwhile).
  return read_at(file.descriptor(), 0, file.size(), bytes.owned_);
}

Outcome read_at(int descriptor, uint64_t offset, size_t n, std::string& bytes) {
  bytes.resize(n);
  size_t got = 0;
  while (got < n) {
    // pread may return less than asked, so the loop goes on from `got`. With n = 100 and 60 bytes
    // left in the file, the first call may give 60 and the next 0, and the string is trimmed to
    // 60.
    ssize_t count =
        pread(descriptor, bytes.data() + got, n - got, static_cast<off_t>(offset + got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      int number = errno;
      bytes.clear();
      return Outcome::Failed(std::strerror(number));
    }
    if (count == 0) break;
    got += static_cast<size_t>(count);
  }
  bytes.resize(got);
  return Outcome::Done();
}

}  // namespace quon
