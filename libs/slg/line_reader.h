// Reads a text line by line from a byte source: lines end in LF or CR LF, a last line may lack
// its end, and a Ctrl-Z line (the DOS end-of-file mark) ends the text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "libs/slg/byte_stream.h"

namespace slg {

// The longest line of a text.
inline constexpr size_t kMaxLineLength = 4096;

// The fault of a line longer than `max_length` bytes: "line 7: longer than 4096 bytes".
std::string line_too_long(uint64_t line_number, size_t max_length);

class LineReader {
 public:
  // Lines longer than `max_length` bytes are refused.
  explicit LineReader(ByteSource& in, size_t max_length = kMaxLineLength);

  // The next line without its end; valid until the next call. False at the end of the text, or on
  // a fault, which error() then describes.
  bool next(std::string_view* line);

  // Number of the line last returned, from 1.
  uint64_t line_number() const { return line_number_; }
  // Counts the next line as `line_number` + 1: for a reader given a part of a text, which counts
  // its lines as in the whole.
  void count_from(uint64_t line_number) { line_number_ = line_number; }

  // Where the next line begins in the source, and reading from such a place again, the line
  // there counted as `line_number` + 1. False when the source cannot go back.
  uint64_t next_offset() const { return base_ + begin_; }
  bool can_restart() const { return in_.can_seek(); }
  bool restart(uint64_t offset, uint64_t line_number);

  const std::string& error() const { return error_; }

 private:
  bool fill();

  ByteSource& in_;
  size_t max_length_;
  size_t capacity_;
  std::unique_ptr<char[]> buffer_;  // capacity_ bytes, filled only as far as end_
  uint64_t base_ = 0;               // where buffer_[0] lies in the source
  size_t begin_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
  uint64_t line_number_ = 0;
  std::string error_;
};

}  // namespace slg
