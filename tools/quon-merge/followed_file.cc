#include "followed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace quon {

FollowedFile::~FollowedFile() {
  if (fd_ >= 0) close(fd_);
}

bool FollowedFile::open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd_ >= 0;
}

bool FollowedFile::seek(uint64_t offset) {
  offset_ = offset;
  return true;
}

size_t FollowedFile::read(void* destination, size_t n) {
  for (;;) {
    // What the writer had said before the read: once done, a read at the end is the end.
    Writer before;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      before = writer_;
    }
    if (before == Writer::kGaveUp || fd_ < 0) {
      failed_ = true;
      return 0;
    }
    const ssize_t got = pread(fd_, destination, n, static_cast<off_t>(offset_));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      failed_ = true;
      return 0;
    }
    if (got > 0 || before == Writer::kDone) {
      offset_ += static_cast<uint64_t>(got);
      return static_cast<size_t>(got);
    }
    // The writer hands its file blocks of lines between its reports; the wait is short in case
    // one comes without a report.
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(2),
                      [this] { return more_ || writer_ != Writer::kWriting; });
    more_ = false;
  }
}

void FollowedFile::more_written() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    more_ = true;
  }
  changed_.notify_one();
}

void FollowedFile::writer_done() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (writer_ == Writer::kWriting) writer_ = Writer::kDone;
  }
  changed_.notify_one();
}

void FollowedFile::writer_gave_up() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    writer_ = Writer::kGaveUp;
  }
  changed_.notify_one();
}

}  // namespace quon
