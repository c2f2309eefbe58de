#include "libs/slg/block_cutter.h"

#include <algorithm>
#include <cstring>

#include "libs/slg/line_reader.h"
#include "libs/slg/slg_line.h"

namespace slg {

namespace {

// The source is read this much at a time; a line too long fits many times over.
constexpr size_t kBuffer = 1 << 20;
static_assert(kBuffer > 2 * (kMaxLineLength + 2));

// The line feeds in [begin, end), eight bytes at a time.
uint64_t count_line_feeds(const char* begin, const char* end) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  uint64_t count = 0;
  const char* p = begin;
  for (; end - p >= 8; p += 8) {
    uint64_t word;
    memcpy(&word, p, 8);
    word ^= 0x0A0A0A0A0A0A0A0AULL;  // line feeds become zero bytes
    // The high bit of each byte that is zero, and of no other.
    const uint64_t zero = ~(((word & kLow7) + kLow7) | word | kLow7);
    count += ((zero >> 7) * 0x0101010101010101ULL) >> 56;  // their sum, in the top byte
  }
  for (; p < end; ++p) count += *p == '\n';
  return count;
}

bool is_end_line(std::string_view line) {
  return starts_with_keyword(line, "@END");
}

}  // namespace

BlockCutter::BlockCutter(ByteSource& in)
    : in_(in), buffer_(std::make_unique_for_overwrite<char[]>(kBuffer)) {}

bool BlockCutter::seek(uint64_t offset) {
  if (!in_body_ || offset != body_offset_ || !in_.seek(offset)) return false;
  base_ = offset;
  given_ = scanned_ = end_ = 0;
  source_ended_ = failed_ = false;
  place_ = Place::kInBlock;
  block_ended_ = text_ended_ = false;
  lines_ = body_lines_;
  return true;
}

size_t BlockCutter::read(void* destination, size_t n) {
  char* out = static_cast<char*>(destination);
  size_t done = 0;
  while (done < n && ready()) {
    const size_t part = std::min(n - done, scanned_ - given_);
    memcpy(out + done, buffer_.get() + given_, part);
    given_ += part;
    done += part;
  }
  return done;
}

bool BlockCutter::read_block(std::string& text, size_t limit) {
  while (ready()) {
    if (text.size() >= limit) return false;
    const size_t part = std::min(limit - text.size(), scanned_ - given_);
    text.append(buffer_.get() + given_, part);
    given_ += part;
  }
  return true;
}

bool BlockCutter::next_block() {
  if (text_ended_ || !block_ended_ || given_ < scanned_) return false;
  block_ended_ = false;
  lines_before_ = lines_;
  block_number_ = -1;
  in_body_ = false;
  return true;
}

bool BlockCutter::ready() {
  while (given_ == scanned_) {
    if (block_ended_) return false;
    take_lines();
    if (given_ == scanned_ && !block_ended_) refill();
  }
  return true;
}

void BlockCutter::pass_event_lines() {
  const char* data = buffer_.get();
  const char* begin = data + scanned_;
  const char* end = data + end_;
  // A line that may matter begins with "@" after blanks, or with Ctrl-Z: the bytes are found
  // many lines at a time, and their lines looked at. Each byte is searched once, so that a text
  // of many small blocks costs no more than one of a few large ones.
  for (const char* p = begin; p < end;) {
    const char* at = static_cast<const char*>(memchr(p, '@', static_cast<size_t>(end - p)));
    const char* before = at != nullptr ? at : end;
    const char* ctrl_z =
        static_cast<const char*>(memchr(p, '\x1A', static_cast<size_t>(before - p)));
    const char* found = ctrl_z != nullptr ? ctrl_z : at;
    if (found == nullptr) break;
    const char* start = found;
    while (start > begin && is_blank(start[-1])) --start;
    if (start == begin || start[-1] == '\n') {
      lines_ += count_line_feeds(begin, start);
      scanned_ = static_cast<size_t>(start - data);
      return;
    }
    p = found + 1;
  }
  // None: the whole lines are event lines.
  const char* last = static_cast<const char*>(memrchr(begin, '\n', end_ - scanned_));
  if (last == nullptr) return;
  lines_ += count_line_feeds(begin, last + 1);
  scanned_ = static_cast<size_t>(last + 1 - data);
}

void BlockCutter::take_lines() {
  const char* data = buffer_.get();
  while (!block_ended_) {
    if (place_ == Place::kInBlock) pass_event_lines();
    const size_t left = end_ - scanned_;
    const char* start = data + scanned_;
    const char* newline = static_cast<const char*>(memchr(start, '\n', left));
    if (newline != nullptr) {
      const size_t length = static_cast<size_t>(newline - start);
      take_line(start, length, scanned_ + length + 1);
    } else if (left > kMaxLineLength + 1) {
      // Longer than any reader takes: it refuses the line once it holds this much of it.
      scanned_ += kMaxLineLength + 2;
      ++lines_;
      end_text();
    } else if (source_ended_) {
      if (left > 0) take_line(start, left, end_);
      end_text();
    } else {
      return;
    }
  }
}

void BlockCutter::take_line(const char* start, size_t length, size_t after) {
  scanned_ = after;
  ++lines_;
  if (length > 0 && start[length - 1] == '\r') --length;
  if (length == 1 && start[0] == '\x1A') {  // the DOS end of file
    end_text();
    return;
  }
  const std::string_view line = trim_blanks(std::string_view(start, length));
  switch (place_) {
    case Place::kInBlock:
      // Most lines are events: only block lines begin with "@".
      if (line.empty() || line[0] != '@') return;
      if (is_end_line(line)) {
        place_ = Place::kBetweenBlocks;
        block_ended_ = true;
        if (!trim_blanks(line.substr(4)).empty()) end_text();  // refused there
      } else if (starts_with_keyword(line, "@MTRK")) {
        end_text();  // a block without @END
      }
      return;
    case Place::kBetweenBlocks:
      if (is_filler(line) || line[0] == '%') return;
      if (!starts_with_keyword(line, "@MTRK")) {
        end_text();  // a line outside every block
        return;
      }
      place_ = Place::kInBlock;
      block_number_ = number_after(line, 5);
      in_body_ = true;
      body_offset_ = base_ + after;
      body_lines_ = lines_;
      return;
    case Place::kBeforeHeader:
      if (is_filler(line) || line[0] == '%') return;
      if (starts_with_keyword(line, "@MTHD") && trim_blanks(line.substr(5)).empty()) {
        place_ = Place::kHeader;
      } else {
        end_text();  // no header
      }
      return;
    case Place::kHeader:
      if (is_end_line(line) && trim_blanks(line.substr(4)).empty()) {
        place_ = Place::kBetweenBlocks;
      }
      return;
  }
}

void BlockCutter::end_text() {
  block_ended_ = true;
  text_ended_ = true;
}

void BlockCutter::refill() {
  // Everything taken is handed out: only the start of a line is kept.
  char* data = buffer_.get();
  const size_t kept = end_ - scanned_;
  if (scanned_ > 0 && kept > 0) memmove(data, data + scanned_, kept);
  base_ += scanned_;
  given_ = scanned_ = 0;
  end_ = kept;
  if (source_ended_) return;
  const size_t got = in_.read(data + end_, kBuffer - end_);
  end_ += got;
  if (got == 0) {
    source_ended_ = true;
    failed_ = in_.failed();
  }
}

}  // namespace slg
