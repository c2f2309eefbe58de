// A text cut into the lines the text view shows: the line ends (CR LF or LF) hidden, a DOS
// end-of-file mark (a last line of Ctrl-Z alone) left out, tabs set every eight cells, and UTF-8
// texts turned into the grid's Shift-JIS.
//
// What is held does not grow with the text: a large text stays in its file (the viewed file, or
// the unnamed temporary file an SLG text is written into) and is read a stretch at a time, and
// only the start of every kLinesPerMark-th line is noted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/outcome.h"
#include "tools/quon-view/file_bytes.h"
#include "tools/quon-view/shown_text.h"
#include "tools/quon-view/stop_keys.h"

namespace quon {

constexpr size_t kLinesPerMark = 64;
constexpr size_t kLongestShownLine = 1 << 16;  // bytes of a line shown; the rest is not
constexpr size_t kKeptInMemory = 16 << 20;     // a text larger than this stays in its file

// Where a text's bytes are: in memory, or in a file read a stretch at a time.
class TextBytes {
 public:
  TextBytes() = default;
  explicit TextBytes(std::string bytes) : memory_(std::move(bytes)) {}
  explicit TextBytes(OpenedFile file) : file_(std::move(file)) {}

  uint64_t size() const { return in_file() ? file_.size() : memory_.size(); }
  bool in_file() const { return file_.descriptor() >= 0; }
  // Up to `n` bytes from `offset`: fewer at the end, none when the file cannot be read (any
  // more). Valid until the next call.
  std::string_view at(uint64_t offset, size_t n) const;

 private:
  std::string memory_;
  OpenedFile file_;
  mutable uint64_t stretch_start_ = 0;  // the stretch of the file read last
  mutable std::string stretch_;
};

struct TextPages {
  TextBytes bytes;
  std::vector<uint64_t> marks;  // where lines 0, kLinesPerMark, 2 kLinesPerMark ... begin
  size_t lines = 0;
  uint64_t end = 0;  // where the last line ends (before an end-of-file mark)
  TextCoding coding = TextCoding::kShiftJis;
  bool each_line = false;  // each line's coding told from its own bytes (an SLG text's names)
  int widest = 0;  // cells of the widest line, tabs counted as eight, up to kLongestShownLine

  size_t line_count() const { return lines; }
};

// The index of a text fed to it in stretches, as it is read or written.
class LineIndex {
 public:
  void feed(std::string_view stretch);
  // The pages of the text fed, its bytes being `bytes`; its coding is found from them unless
  // `known` is given.
  void finish(TextBytes bytes, TextPages& pages, const TextCoding* known = nullptr);

 private:
  uint64_t offset_ = 0;  // bytes fed
  size_t lines_ = 0;     // lines begun
  std::vector<uint64_t> marks_;
  uint64_t line_start_ = 0;
  uint64_t line_cells_ = 0;
  uint64_t widest_ = 0;
  char line_first_ = 0;  // the first byte of the line being fed
  char last_byte_ = 0;   // of the stretch before
  CodingCheck coding_;
};

// A text held in memory.
TextPages cut_into_lines(std::string text);

// Shows the text in the coding chosen; auto leaves the coding found (or each line's own).
void choose_coding(CodingChoice choice, TextPages& pages);

// A text in a file, read a stretch at a time from its start; the pages keep the file. Stopped
// between stretches when `stop` says so; the system's reason when the file cannot be read.
Outcome index_file_text(OpenedFile file, const StopAsked& stop, TextPages& pages, Reading& reading);

// A line as the grid shows it, in Shift-JIS with its tabs set: at most its first
// kLongestShownLine bytes, and no further than its first `cells` cells where fewer are shown.
std::string shown_line(const TextPages& pages, size_t line, size_t cells = kLongestShownLine);

// Where a line begins (the text's end for a line past the last).
uint64_t line_start(const TextPages& pages, size_t line);

// The line that begins at `start`, as shown_line gives it; `next` gets where the line after it
// begins. For lines one after another, without finding each from its mark.
std::string shown_line_at(const TextPages& pages, uint64_t start, size_t cells, uint64_t& next);

}  // namespace quon
