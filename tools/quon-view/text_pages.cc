#include "tools/quon-view/text_pages.h"

#include <algorithm>
#include <cstring>

#include "base/sjis.h"

namespace quon {

namespace {

constexpr int kTabWidth = 8;
constexpr size_t kStretch = 1 << 16;        // what a look into a file reads
constexpr uint64_t kReadingStep = 4 << 20;  // bytes read between two looks at the keys

// Tabs to blanks up to the next tab stop, stepping over characters whole, up to `most` cells (or
// the character that passes them).
std::string with_tabs_set(std::string_view text, size_t most) {
  std::string out;
  out.reserve(text.size());
  size_t cells = 0;
  for (size_t i = 0; i < text.size() && cells < most;) {
    size_t length = grid_character_length(text, i);
    if (text[i] == '\t') {
      size_t blanks = kTabWidth - cells % kTabWidth;
      out.append(blanks, ' ');
      cells += blanks;
    } else {
      out.append(text, i, length);
      cells += length == 3 ? 1 : length;
    }
    i += length;
  }
  return out;
}

// Where the line after the one that begins at `start` begins (or `end`).
uint64_t next_line_start(const TextPages& pages, uint64_t start) {
  while (start < pages.end) {
    std::string_view stretch =
        pages.bytes.at(start, std::min<uint64_t>(kStretch, pages.end - start));
    if (stretch.empty()) return pages.end;
    const void* found = std::memchr(stretch.data(), '\n', stretch.size());
    if (found != nullptr) {
      return start + static_cast<uint64_t>(static_cast<const char*>(found) - stretch.data()) + 1;
    }
    start += stretch.size();
  }
  return pages.end;
}

}  // namespace

std::string_view TextBytes::at(uint64_t offset, size_t n) const {
  if (!in_file()) {
    if (offset >= memory_.size()) return {};
    return std::string_view(memory_).substr(static_cast<size_t>(offset), n);
  }
  if (offset >= file_.size()) return {};
  n = static_cast<size_t>(std::min<uint64_t>(n, file_.size() - offset));
  if (offset < stretch_start_ || offset + n > stretch_start_ + stretch_.size()) {
    // The stretch that holds the bytes asked for and what follows them (lines are read forward).
    stretch_start_ = offset;
    if (!read_at(file_.descriptor(), offset, std::max(n, kStretch), stretch_).ok())
      stretch_.clear();
  }
  uint64_t from = offset - stretch_start_;
  if (from >= stretch_.size()) return {};
  return std::string_view(stretch_).substr(static_cast<size_t>(from), n);
}

void LineIndex::feed(std::string_view stretch) {
  coding_.feed(stretch);
  const char* data = stretch.data();
  size_t at = 0;
  while (at < stretch.size()) {
    if (offset_ + at == line_start_) {
      if (lines_ % kLinesPerMark == 0) marks_.push_back(line_start_);
      ++lines_;
      line_first_ = data[at];
      line_cells_ = 0;
    }
    const void* found = std::memchr(data + at, '\n', stretch.size() - at);
    size_t stop = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - data) + 1
                                   : stretch.size();
    if (line_cells_ < kLongestShownLine) {
      for (size_t i = at; i < stop; ++i) line_cells_ += data[i] == '\t' ? kTabWidth : 1;
    }
    if (found != nullptr) {
      uint64_t cells = line_cells_;
      // The line end itself takes no cell.
      cells -= std::min<uint64_t>(cells, 1);
      char before = stop >= 2 ? data[stop - 2] : last_byte_;
      if (before == '\r') cells -= std::min<uint64_t>(cells, 1);
      widest_ = std::max(widest_, cells);
      line_start_ = offset_ + stop;
    }
    at = stop;
  }
  if (!stretch.empty()) last_byte_ = stretch.back();
  offset_ += stretch.size();
}

void LineIndex::finish(TextBytes bytes, TextPages& pages, const TextCoding* known) {
  pages = TextPages{};
  pages.end = offset_;
  pages.lines = lines_;
  if (lines_ > 0 && line_start_ == offset_ - 1 && line_first_ == '\x1A') {
    // A last line of Ctrl-Z alone is the DOS end-of-file mark.
    pages.end = line_start_;
    --pages.lines;
    if (pages.lines % kLinesPerMark == 0) marks_.pop_back();
  } else if (line_start_ < offset_) {
    widest_ = std::max(widest_, line_cells_);  // a last line without a line end
  }
  pages.marks = std::move(marks_);
  pages.widest = static_cast<int>(std::min<uint64_t>(widest_, kLongestShownLine));
  pages.coding = known != nullptr ? *known : coding_.coding();
  pages.bytes = std::move(bytes);
}

TextPages cut_into_lines(std::string text) {
  LineIndex index;
  index.feed(text);
  TextPages pages;
  index.finish(TextBytes(std::move(text)), pages);
  return pages;
}

void choose_coding(CodingChoice choice, TextPages& pages) {
  if (choice == CodingChoice::kAuto) return;
  pages.coding = chosen_coding(choice, "");
  pages.each_line = false;
}

Outcome index_file_text(OpenedFile file, const StopAsked& stop, TextPages& pages,
                        Reading& reading) {
  reading = Reading::kDone;
  LineIndex index;
  StopWatch watch(stop, kReadingStep);
  std::string stretch;
  for (uint64_t offset = 0; offset < file.size(); offset += stretch.size()) {
    if (Outcome read = read_at(file.descriptor(), offset, kStretch, stretch); !read.ok())
      return read;
    if (stretch.empty()) break;  // the file is shorter than it was
    index.feed(stretch);
    if (watch.stop_after(stretch.size())) {
      reading = Reading::kStopped;
      return Outcome::Done();
    }
  }
  index.finish(TextBytes(std::move(file)), pages);
  return Outcome::Done();
}

uint64_t line_start(const TextPages& pages, size_t line) {
  if (line >= pages.line_count()) return pages.end;
  uint64_t start = pages.marks[line / kLinesPerMark];
  for (size_t skip = line % kLinesPerMark; skip > 0; --skip) start = next_line_start(pages, start);
  return start;
}

std::string shown_line_at(const TextPages& pages, uint64_t start, size_t cells, uint64_t& next) {
  if (start >= pages.end) {
    next = pages.end;
    return {};
  }
  uint64_t end = std::min<uint64_t>(next_line_start(pages, start), pages.end);
  next = end;
  std::string_view raw = pages.bytes.at(
      start, static_cast<size_t>(std::min<uint64_t>(end - start, kLongestShownLine)));
  bool whole = end - start <= kLongestShownLine;
  if (whole && !raw.empty() && raw.back() == '\n') raw.remove_suffix(1);
  if (whole && !raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  TextCoding coding = pages.each_line ? coding_of(raw) : pages.coding;
  // A cell takes at most four bytes (a UTF-8 character); the rest of a long line is not needed.
  if (cells < raw.size() / 4) raw = raw.substr(0, cells * 4 + 4);
  return with_tabs_set(grid_text_of(raw, coding), cells);
}

std::string shown_line(const TextPages& pages, size_t line, size_t cells) {
  if (line >= pages.line_count()) return {};
  uint64_t next = 0;
  return shown_line_at(pages, line_start(pages, line), cells, next);
}

}  // namespace quon
