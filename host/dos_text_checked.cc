#include "host/dos_text_checked.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace quon {

namespace {

// Reads this much at a time; a line longer than that grows the buffer.
constexpr size_t kReadBlock = size_t{1} << 16;

}  // namespace

void DosLineReader::start(DosTextFile& file) {
  file_ = &file;
  begin_ = end_ = 0;
  at_end_ = false;
}

bool DosLineReader::fill() {
  if (at_end_ || file_ == nullptr || file_->file == nullptr) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) {  // empty, or one line fills it all
    size_t capacity = capacity_ == 0 ? kReadBlock : capacity_ * 2;
    auto larger = std::make_unique_for_overwrite<char[]>(capacity);
    if (end_ > 0) std::memcpy(larger.get(), buffer_.get(), end_);
    buffer_ = std::move(larger);
    capacity_ = capacity;
  }
  const size_t wanted = capacity_ - end_;
  const size_t got = fread_unlocked(buffer_.get() + end_, 1, wanted, file_->file);
  end_ += got;
  // fread gives less only at the end of the file or on an error; either ends the text.
  if (got < wanted) at_end_ = true;
  return got > 0;
}

bool DosLineReader::next(std::string_view& line) {
  line = {};
  size_t searched = 0;  // bytes after begin_ already known to hold no line end
  for (;;) {
    const char* from = buffer_.get() + begin_;
    const void* found = end_ > begin_ + searched
                            ? std::memchr(from + searched, '\n', end_ - begin_ - searched)
                            : nullptr;
    if (found != nullptr) {
      size_t size = static_cast<const char*>(found) - from;
      begin_ += size + 1;
      if (size > 0 && from[size - 1] == '\r') --size;
      if (size == 1 && from[0] == '\x1A') {  // the end-of-file mark ends the text, as slgc reads it
        at_end_ = true;
        begin_ = end_;
        return false;
      }
      line = std::string_view(from, size);
      return true;
    }
    searched = end_ - begin_;
    if (!fill()) break;
  }
  // The last line has no line end.
  size_t size = end_ - begin_;
  if (size == 0) return false;
  const char* from = buffer_.get() + begin_;
  begin_ = end_;
  if (from[size - 1] == '\r') --size;
  if (size == 1 && from[0] == '\x1A') return false;
  line = std::string_view(from, size);
  return true;
}

void DosLineWriter::flush() {
  if (used_ == 0) return;
  if (file_.file != nullptr) fwrite_unlocked(buffer_.get(), 1, used_, file_.file);
  used_ = 0;
}

void DosLineWriter::put_formed(std::string_view lines) {
  flush();
  if (file_.file != nullptr && !lines.empty()) {
    fwrite_unlocked(lines.data(), 1, lines.size(), file_.file);
  }
}

void DosLineWriter::put_slowly(std::string_view head, std::string_view rest) {
  const size_t size = head.size() + rest.size() + 2;
  if (capacity_ < kBlock && used_ + size <= kBlock) {
    // Grown rather than handed over: the file gets the same blocks as from a full block at once.
    size_t capacity = std::max(kFirstRoom, capacity_ * 2);
    while (capacity < used_ + size) capacity *= 2;
    auto larger = std::make_unique_for_overwrite<char[]>(capacity);
    if (used_ > 0) std::memcpy(larger.get(), buffer_.get(), used_);
    buffer_ = std::move(larger);
    capacity_ = capacity;
    put(head, rest);
    return;
  }
  flush();
  if (capacity_ < kBlock) {
    buffer_ = std::make_unique_for_overwrite<char[]>(kBlock);
    capacity_ = kBlock;
  }
  if (size <= kBlock) {
    put(head, rest);
  } else if (file_.file != nullptr) {  // longer than a block: straight to the file
    for (std::string_view part : {head, rest}) {
      if (!part.empty()) fwrite_unlocked(part.data(), 1, part.size(), file_.file);
    }
    fwrite_unlocked("\r\n", 1, 2, file_.file);
  }
}

bool DosLineWriter::failed() {
  flush();
  return file_.file != nullptr && std::ferror(file_.file) != 0;
}

std::string DosLineWriter::finish() {
  flush();
  return dos_finish_text(file_);
}

std::string dos_finish_text(DosTextFile& file) {
  if (file.file == nullptr) return {};
  errno = 0;
  bool failed = std::ferror(file.file) != 0;
  int saved = errno;
  if (std::fflush(file.file) != 0) {
    failed = true;
    saved = errno;
  }
  if (std::fclose(file.file) != 0 && !failed) {
    failed = true;
    saved = errno;
  }
  file.file = nullptr;
  if (!failed) return {};
  return saved != 0 ? std::strerror(saved) : "write error";
}

}  // namespace quon
