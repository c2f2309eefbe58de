// A file that this program is still writing, read as it grows: a read at its current end waits
// until more is written, and its end is the end only once the writer is done.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "libs/slg/byte_stream.h"

namespace quon {

class FollowedFile : public slg::ByteSource {
 public:
  FollowedFile() = default;
  ~FollowedFile() override;
  FollowedFile(const FollowedFile&) = delete;
  FollowedFile& operator=(const FollowedFile&) = delete;

  // False when the file cannot be read.
  bool open(const std::string& path);

  size_t read(void* destination, size_t n) override;
  bool failed() const override { return failed_; }
  bool can_seek() const override { return true; }
  bool seek(uint64_t offset) override;

  // The writer's side: more may be there; everything is there; nothing more comes (reads end at
  // once, as failed).
  void more_written();
  void writer_done();
  void writer_gave_up();

 private:
  enum class Writer { kWriting, kDone, kGaveUp };

  // The reader's own: opened before the reader starts, then read and moved by it alone.
  int fd_ = -1;
  uint64_t offset_ = 0;
  bool failed_ = false;
  // Between the two: the writer sets these, the reader looks at them, both under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;  // the writer said something
  Writer writer_ = Writer::kWriting;
  bool more_ = false;
};

}  // namespace quon
