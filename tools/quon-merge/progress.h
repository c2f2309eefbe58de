// What quon-merge says on standard error while it runs, and how much of it. On a terminal one
// line stays in place and follows the work ("[1234/2000] dissolving verse.mid"), and the run ends
// with one line saying what it wrote. Elsewhere (a log, a pipe) nothing is said but the tools'
// warnings and what went wrong, unless --verbose asks for a line per step and the closing line;
// --quiet leaves only what went wrong. Every line of the run goes through here, so that none is
// written over the line in place.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace quon {

enum class Verbosity { kQuiet, kNormal, kVerbose };

class Progress {
 public:
  // `terminal`: standard error is a terminal, whose width the line in place keeps to.
  Progress(Verbosity verbosity, bool terminal);
  ~Progress() { clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // The run turns to a step: `what` ("dissolving verse.mid"), of the file `done` of `total` where
  // the step is one of a file (`total` 0: of the whole run); `detail` is added to it in a line
  // of its own (--verbose).
  void step(std::string_view what, size_t done = 0, size_t total = 0, std::string_view detail = {});
  // What the tools said, line by line with the user's names: their warnings (not with --quiet).
  void tools_said(std::string_view lines);
  // A line of the run's own, whatever the verbosity: "quon-merge: LINE" (a failure, a song left
  // out).
  void say(std::string_view line);
  // The run's end: the line in place goes, and "quon-merge: LINE" is said where progress is shown
  // (on a terminal, or with --verbose).
  void finish(std::string_view line);

  // Steps of files come faster than a terminal is worth redrawing: the line in place shows one
  // at most every tenth of a second. Between two steps, the one not yet shown is shown once that
  // time has passed (tick), or at once before the run waits for something (show).
  void tick();
  void show();

  // The line in place goes (before the program ends, or another writes to the terminal).
  void clear();

 private:
  void write(std::string_view text) const;
  void draw();
  int columns() const;

  Verbosity verbosity_;
  bool in_place_;  // the line in place is kept
  std::string shown_;
  bool drawn_ = false;    // the line in place is on the terminal
  bool pending_ = false;  // shown_ is not what it shows
  std::chrono::steady_clock::time_point last_drawn_;
};

// For the handler of the signals that stop the run: a line in place on the terminal is ended, so
// that what comes next (the shell's prompt, a script's next line) starts a row of its own and the
// line shows where the run stopped. Async-signal-safe: one write(2).
void end_line_in_place_on_signal();

// `text` cut to at most `columns` columns of a terminal (a wide character takes two); whole
// characters only.
std::string fitted(std::string_view text, int columns);

}  // namespace quon
