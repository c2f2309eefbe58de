/*
 * Reads from stdio files and memory, and writes output that can later be patched, read back or
 * cut. Each read moves a source on by the bytes it delivered, and seek() sets the place relative
 * to where the source began. Sinks append at their end; overwrite() leaves that end as it was, so
 * the next write() carries on there.
 */
#include "libs/slg/byte_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace slg {

FileSource::FileSource(FILE* file) : file_(file), start_(-1) {
  // A pipe or a terminal has no place to go back to.
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) start_ = ftello(file);
}

bool FileSource::seek(uint64_t offset) {
  // A file handed over standing at byte 100 seeks to 100 + offset, so offset 0 is not the file's
  // first byte.
  return start_ >= 0 && fseeko(file_, static_cast<off_t>(start_ + offset), SEEK_SET) == 0;
}

size_t FileSource::read(void* destination, size_t n) {
  return fread(destination, 1, n, file_);
}

bool FileSource::failed() const {
  return ferror(file_) != 0;
}

size_t MemorySource::read(void* destination, size_t n) {
  size_t count = std::min(n, data_.size() - position_);
  if (count > 0) memcpy(destination, data_.data() + position_, count);
  position_ += count;
  return count;
}

bool MemorySource::seek(uint64_t offset) {
  if (offset > data_.size()) return false;
  position_ = offset;
  return true;
}

bool PrefixedSource::seek(uint64_t offset) {
  // `rest_` must count from where the prefix was taken. Marking the prefix as used up then lets
  // `rest_` deliver those bytes again, once only.
  position_ = prefix_.size();  // the prefix is the source's own start
  return rest_.seek(offset);
}

size_t PrefixedSource::read(void* destination, size_t n) {
  char* out = static_cast<char*>(destination);
  size_t count = std::min(n, prefix_.size() - position_);
  if (count > 0) memcpy(out, prefix_.data() + position_, count);
  position_ += count;
  // With 12 prefix bytes left and n = 20, `rest_` is asked for 8, so a short count still means its
  // end or an error.
  if (count < n) count += rest_.read(out + count, n - count);
  return count;
}

bool FileSink::failed() {
  // Keeps only the first error. Callers clear errno beforehand, so a failure that sets none, such
  // as pread() meeting the end, becomes EIO. Returning false lets callers write `ok || failed()`.
  if (error_number_ == 0) error_number_ = errno != 0 ? errno : EIO;
  return false;
}

bool FileSink::write(const void* data, size_t n) {
  errno = 0;
  return fwrite(data, 1, n, file_) == n || failed();
}

bool FileSink::overwrite(uint64_t offset, const void* data, size_t n) {
  errno = 0;
  off_t end = ftello(file_);
  if (end < 0 || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return failed();
  if (fwrite(data, 1, n, file_) != n) return failed();
  return fseeko(file_, end, SEEK_SET) == 0 || failed();
}

bool FileSink::read_back(uint64_t offset, size_t n, void* destination) {
  errno = 0;
  // pread() bypasses the stdio buffer, so bytes still held there must reach the file first. It
  // also leaves the file position alone, so later writes still append.
  if (fflush(file_) != 0) return failed();
  char* out = static_cast<char*>(destination);
  for (size_t done = 0; done < n;) {
    ssize_t got = pread(fileno(file_), out + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return failed();
    done += static_cast<size_t>(got);
  }
  return true;
}

bool FileSink::truncate(uint64_t size) {
  errno = 0;
  if (fflush(file_) != 0 || ftruncate(fileno(file_), static_cast<off_t>(size)) != 0) {
    return failed();
  }
  // ftruncate() does not move the position; without this seek the next write would leave a gap of
  // zeros after `size`.
  return fseeko(file_, static_cast<off_t>(size), SEEK_SET) == 0 || failed();
}

bool StringSink::write(const void* data, size_t n) {
  data_.append(static_cast<const char*>(data), n);
  return true;
}

bool StringSink::overwrite(uint64_t offset, const void* data, size_t n) {
  if (offset + n > data_.size()) return false;
  memcpy(data_.data() + offset, data, n);
  return true;
}

bool StringSink::read_back(uint64_t offset, size_t n, void* destination) {
  if (offset + n > data_.size()) return false;
  memcpy(destination, data_.data() + offset, n);
  return true;
}

bool StringSink::truncate(uint64_t size) {
  // resize() to a larger size would pad with zeros instead of cutting.
  if (size > data_.size()) return false;
  data_.resize(size);
  return true;
}

}  // namespace slg
