#include "progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace quon {

namespace {

// The terminal shows the line at most this often: thousands of files go by in seconds.
constexpr std::chrono::milliseconds kRedrawEvery(100);

// Whether a line in place is on the terminal, for the signal handler, which reaches only static
// storage. There is one standard error, so one line in place at most.
volatile sig_atomic_t line_in_place_drawn = 0;

// The columns a character takes on a terminal: two for the wide ones of East Asian scripts and
// emoji, one for the rest.
int character_columns(char32_t c) {
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                    (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                    (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                    (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
                    (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

// The length of the UTF-8 character that begins at `at` and the character; a byte that begins
// none is one character of its own.
size_t next_character(std::string_view text, size_t at, char32_t& c) {
  const auto byte = static_cast<unsigned char>(text[at]);
  size_t length = byte < 0x80           ? 1
                  : (byte >> 5) == 0x6  ? 2
                  : (byte >> 4) == 0xE  ? 3
                  : (byte >> 3) == 0x1E ? 4
                                        : 1;
  if (at + length > text.size()) length = 1;
  c = length == 1 ? byte : byte & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto continuation = static_cast<unsigned char>(text[at + i]);
    if ((continuation & 0xC0) != 0x80) {
      c = byte;
      return 1;
    }
    c = c << 6 | (continuation & 0x3F);
  }
  return length;
}

}  // namespace

std::string fitted(std::string_view text, int columns) {
  size_t at = 0;
  int used = 0;
  while (at < text.size()) {
    char32_t c = 0;
    const size_t length = next_character(text, at, c);
    const int width = character_columns(c);
    if (used + width > columns) break;
    used += width;
    at += length;
  }
  return std::string(text.substr(0, at));
}

Progress::Progress(Verbosity verbosity, bool terminal)
    : verbosity_(verbosity), in_place_(terminal && verbosity == Verbosity::kNormal) {}

void Progress::write(std::string_view text) const {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

int Progress::columns() const {
  winsize size = {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void Progress::clear() {
  if (!drawn_) return;
  write("\r\033[K");
  std::fflush(stderr);
  drawn_ = false;
  line_in_place_drawn = 0;
  pending_ = !shown_.empty();
}

void Progress::draw() {
  // One column short of the width: a line that fills it would wrap on some terminals.
  std::string line = "\r" + fitted(shown_, columns() - 1) + "\033[K";
  line_in_place_drawn = 1;  // before it shows: a signal in between ends an empty line at worst
  write(line);
  std::fflush(stderr);
  drawn_ = true;
  pending_ = false;
  last_drawn_ = std::chrono::steady_clock::now();
}

void end_line_in_place_on_signal() {
  if (line_in_place_drawn == 0) return;
  line_in_place_drawn = 0;
  const int saved_errno = errno;
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, "\n", 1);
  errno = saved_errno;
}

void Progress::step(std::string_view what, size_t done, size_t total, std::string_view detail) {
  if (verbosity_ == Verbosity::kVerbose) {
    std::string line = "quon-merge: ";
    line += what;
    line += detail;
    line += '\n';
    write(line);
    return;
  }
  if (!in_place_) return;
  shown_.clear();
  if (total > 0) {
    const std::string count = std::to_string(total);
    std::string number = std::to_string(done);
    shown_ = "[" + std::string(count.size() - std::min(count.size(), number.size()), ' ') + number +
             "/" + count + "] ";
  }
  shown_ += what;
  pending_ = true;
  // A step of a file waits for its turn; a step of the whole run may take long, and is shown.
  if (total == 0 || !drawn_) {
    draw();
  } else {
    tick();
  }
}

void Progress::tick() {
  if (pending_ && std::chrono::steady_clock::now() - last_drawn_ >= kRedrawEvery) draw();
}

void Progress::show() {
  if (pending_) draw();
}

void Progress::tools_said(std::string_view lines) {
  if (verbosity_ == Verbosity::kQuiet || lines.empty()) return;
  const bool redraw = drawn_;
  clear();
  write(lines);
  if (lines.back() != '\n') write("\n");
  if (redraw) draw();
}

void Progress::say(std::string_view line) {
  const bool redraw = drawn_;
  clear();
  std::string text = "quon-merge: ";
  text += line;
  text += '\n';
  write(text);
  if (redraw) draw();
}

void Progress::finish(std::string_view line) {
  clear();
  if (verbosity_ == Verbosity::kVerbose || in_place_) {
    std::string text = "quon-merge: ";
    text += line;
    text += '\n';
    write(text);
  }
}

}  // namespace quon
