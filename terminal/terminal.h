// The terminal front end: shows the screen's grid through ncursesw and turns the terminal's keys
// into the screen's host keys. Nothing above the host layer calls ncurses.
#pragma once

namespace quon {

// What a program asks of the terminal besides the defaults, which are the system's.
struct TerminalSetup {
  const char* program = "quon";  // the name its messages give
  // With a redraw, the grid takes the terminal's size (never less than 80 x 25) at the start and
  // after every resize, and redraw(context) then paints the new grid before it is shown. Without
  // one the grid keeps its 80 x 25.
  void (*redraw)(void* context) = nullptr;
  void* context = nullptr;
};

// Takes over the terminal (full screen, raw keys, the user's UTF-8 locale or C.UTF-8), installs
// the screen's host hooks and shows the grid; arranges that the terminal is given back on every
// way out (exit, a crash, and every signal whose default action ends the program:
// libs/output/ending_signals.h; one ignored from the start, other than SIGHUP, SIGINT, SIGQUIT and
// SIGTERM, stays ignored). Returns 0, or 1 when there is no usable terminal, after saying why on
// stderr (no terminal, or a type without terminfo).
int start_terminal(const TerminalSetup& setup = {});

// Work that an ending must not leave half done (a text being written), removed by the handler
// of every signal that ends the program, crashes included, before it ends. Async-signal-safe
// calls only. nullptr: none.
void set_ending_cleanup(void (*cleanup)());

// Gives the terminal back in its normal state. Safe to call more than once.
void stop_terminal();

// Around a child process: the terminal in its normal mode (cooked, echo, main screen, cursor
// shown) and cleared while the child runs, then the full screen again, redrawn from the grid.
// While suspended,
// SIGINT and SIGQUIT (the child's Ctrl+C and Ctrl+\) do not end the program.
void suspend_terminal();
void resume_terminal();

}  // namespace quon
