#include "libs/slg/line_reader.h"

#include <cstring>

namespace slg {

std::string line_too_long(uint64_t line_number, size_t max_length) {
  return "line " + std::to_string(line_number) + ": longer than " + std::to_string(max_length) +
         " bytes";
}

LineReader::LineReader(ByteSource& in, size_t max_length)
    : in_(in),
      max_length_(max_length),
      capacity_(std::max<size_t>(1 << 16, 4 * max_length)),
      // Not cleared: a reader made for each small block would spend its time on that.
      buffer_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

bool LineReader::fill() {
  if (at_end_) return false;
  if (begin_ > 0) {
    memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    base_ += begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  size_t count = in_.read(buffer_.get() + end_, capacity_ - end_);
  end_ += count;
  if (count == 0) at_end_ = true;
  return count > 0;
}

bool LineReader::restart(uint64_t offset, uint64_t line_number) {
  if (!in_.seek(offset)) return false;
  base_ = offset;
  begin_ = end_ = 0;
  at_end_ = false;
  line_number_ = line_number;
  return true;
}

bool LineReader::next(std::string_view* line) {
  if (!error_.empty()) return false;
  size_t searched = 0;  // bytes after begin_ known to hold no line feed
  for (;;) {
    const char* start = buffer_.get() + begin_;
    const size_t available = end_ - begin_;
    const char* newline =
        static_cast<const char*>(memchr(start + searched, '\n', available - searched));
    size_t length;
    size_t skip;
    if (newline != nullptr) {
      length = static_cast<size_t>(newline - start);
      skip = length + 1;
    } else if (available > max_length_ + 1) {
      length = available;  // too long: refused below
      skip = available;
    } else {
      searched = available;
      if (fill()) continue;  // the unread bytes now start the buffer; `searched` still holds
      if (in_.failed()) {
        error_ = "read error";
        return false;
      }
      if (available == 0) return false;
      // The last line, without its end: fill() has moved it to the front of the buffer.
      start = buffer_.get() + begin_;
      length = available;
      skip = available;
    }
    ++line_number_;
    if (length > 0 && start[length - 1] == '\r') --length;
    if (length > max_length_) {
      error_ = line_too_long(line_number_, max_length_);
      return false;
    }
    begin_ += skip;
    if (length == 1 && start[0] == '\x1A') {
      at_end_ = true;
      begin_ = end_;
      return false;
    }
    *line = std::string_view(start, length);
    return true;
  }
}

}  // namespace slg
