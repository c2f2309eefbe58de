#include "terminal/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "libs/output/ending_signals.h"
#include "terminal/terminal_keys.h"
#include "terminal/terminal_render.h"
#include "ui/screen.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUON_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUON_SANITIZER_HOOKS 1
#endif
#endif
#ifdef QUON_SANITIZER_HOOKS
#include <sanitizer/common_interface_defs.h>
#endif

namespace quon {

namespace {

// Long work presents between its steps; more often than this would only feed the terminal
// frames that nobody sees.
constexpr long kGatheredPresentMs = 40;
// Esc is a key of its own here; wait this long for the rest of a key sequence after it.
constexpr int kEscapeDelayMs = 25;

enum SessionState : int { kOff, kFullScreen, kSuspended };

// What a signal handler reads: the session's state, and the bytes and modes that give the
// terminal back, which change only with the signals blocked.
volatile sig_atomic_t g_state = kOff;
char g_restore[512];  // bytes that give the terminal back its normal mode
size_t g_restore_length = 0;
termios g_saved_modes;
bool g_saved_modes_valid = false;

void (*volatile g_ending_cleanup)() = nullptr;

// Every signal that would end the program gives the terminal back first. The user's and the
// terminal's own (SIGHUP, SIGINT, SIGQUIT, SIGTERM) are always taken: a program left running on a
// terminal that hung up would have nobody to answer it. The others (SIGPIPE, SIGUSR1, a timer's)
// stay ignored where they were ignored from the start, as their sender then wants.
constexpr int kAlwaysTaken[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[NSIG];
bool g_taken[NSIG];

// The rest of the terminal's state, used from ordinary code only.
struct Terminal {
  TerminalSetup setup;
  SCREEN* screen = nullptr;
  TerminalRenderer renderer;
  KeyMap keys;
  bool too_small = false;
  timespec last_present{};
  bool handlers_installed = false;
  bool exit_registered = false;
} g_terminal;

bool is_utf8_locale() {
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// The user's character set, as long as it is UTF-8; otherwise (none named, or another one)
// C.UTF-8's, since the screen's glyphs and the typed text need UTF-8. Only the character
// classification is taken from the environment: nothing else here depends on the locale, and
// numbers and messages stay as the program writes them.
void choose_locale() {
  std::setlocale(LC_CTYPE, "");
  if (is_utf8_locale()) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && is_utf8_locale()) return;
  }
}

void append_restore(const char* bytes) {
  if (bytes == nullptr) return;
  size_t length = std::strlen(bytes);
  if (g_restore_length + length > sizeof g_restore) return;
  std::memcpy(g_restore + g_restore_length, bytes, length);
  g_restore_length += length;
}

// The sequences that endwin would send, prepared now so that a signal handler can send them
// with write() alone.
void prepare_restore() {
  g_restore_length = 0;
  append_restore("\030");  // CAN: ends any escape sequence that the signal cut short
  append_restore(terminal_string("sgr0"));
  append_restore(cursor_style_reset());
  append_restore(terminal_string("cnorm"));
  append_restore(terminal_string("rmkx"));
  if (const char* leave_screen = terminal_string("rmcup")) {
    append_restore(leave_screen);
  } else {
    // No second screen to leave: the shell goes on below the last row, as after endwin.
    if (const char* move = terminal_string("cup")) append_restore(tiparm(move, LINES - 1, 0));
    append_restore("\r\n");
  }
}

// Prepares the bytes again after a resize (the last row may have moved), out of the handlers'
// way.
void update_restore() {
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  prepare_restore();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Async-signal-safe: write() and tcsetattr() only.
void restore_from_handler() {
  size_t done = 0;
  while (done < g_restore_length) {
    ssize_t n = write(STDOUT_FILENO, g_restore + done, g_restore_length - done);
    if (n <= 0) break;  // a hung-up terminal takes nothing; the modes still go back
    done += static_cast<size_t>(n);
  }
  if (g_saved_modes_valid) tcsetattr(STDOUT_FILENO, TCSANOW, &g_saved_modes);
}

// Once, from wherever the program is being given up.
void restore_once() {
  if (g_state == kFullScreen) restore_from_handler();
  g_state = kOff;
}

bool is_crash_signal(int sig) {
  for (int s : kCrashSignals) {
    if (s == sig) return true;
  }
  return false;
}

void on_signal(int sig, siginfo_t* info, void*) {
  int saved_errno = errno;
  int state = g_state;
  if (state == kSuspended && (sig == SIGINT || sig == SIGQUIT)) {
    errno = saved_errno;  // the child's Ctrl+C or Ctrl+\ while it runs: it is the child's
    return;
  }
  if (void (*cleanup)() = g_ending_cleanup) cleanup();
  restore_once();
  if (is_crash_signal(sig)) {
    // Hand the crash on to whoever handled it before (a sanitizer's report) or the default
    // action (a core). A crash re-raises itself when the handler returns; a sent signal does not.
    struct sigaction previous = g_previous[sig];
    if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
    sigaction(sig, &previous, nullptr);
    if (info == nullptr || info->si_code <= 0) raise(sig);
  } else {
    signal(sig, SIG_DFL);
    raise(sig);  // delivered when the handler returns: the program ends by the signal
  }
  errno = saved_errno;
}

bool always_taken(int sig) {
  for (int s : kAlwaysTaken) {
    if (s == sig) return true;
  }
  return false;
}

void install_handlers() {
  if (g_terminal.handlers_installed) return;
  struct sigaction action {};
  action.sa_sigaction = on_signal;
  action.sa_flags = SA_SIGINFO;
  sigfillset(&action.sa_mask);
  std::vector<int> signals = tool_output::ending_signals();
  signals.insert(signals.end(), std::begin(kCrashSignals), std::end(kCrashSignals));
  for (int sig : signals) {
    if (sig <= 0 || sig >= NSIG || sigaction(sig, nullptr, &g_previous[sig]) != 0) continue;
    bool ignored =
        (g_previous[sig].sa_flags & SA_SIGINFO) == 0 && g_previous[sig].sa_handler == SIG_IGN;
    if (ignored && !always_taken(sig) && !is_crash_signal(sig)) continue;
    g_taken[sig] = sigaction(sig, &action, nullptr) == 0;
  }
  g_terminal.handlers_installed = true;
}

void remove_handlers() {
  if (!g_terminal.handlers_installed) return;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (g_taken[sig]) sigaction(sig, &g_previous[sig], nullptr);
    g_taken[sig] = false;
  }
  g_terminal.handlers_installed = false;
}

long milliseconds_since(const timespec& then) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - then.tv_sec) * 1000 + (now.tv_nsec - then.tv_nsec) / 1000000;
}

// A terminal too small for the grid shows why, on its first row, until it grows.
void show_size_message() {
  const char* program = g_terminal.setup.program;
  char message[160];
  std::snprintf(message, sizeof message,
                "%s needs a terminal of at least %d x %d; this one is %d x %d", program,
                kScreenColumns, kScreenRows, COLS, LINES);
  if (static_cast<int>(std::strlen(message)) > COLS) {
    std::snprintf(message, sizeof message, "%s needs %d x %d; this is %d x %d", program,
                  kScreenColumns, kScreenRows, COLS, LINES);
  }
  erase();
  mvaddnstr(0, 0, message, COLS);
  curs_set(0);
  g_terminal.renderer.cursor_mode = 0;
  g_terminal.renderer.shadow.valid = false;
  refresh();
}

// A grid that follows the terminal takes its size whenever the terminal is large enough, and the
// program paints it anew.
void fit_grid() {
  const TerminalSetup& setup = g_terminal.setup;
  if (setup.redraw == nullptr || LINES < kScreenRows || COLS < kScreenColumns) return;
  const ScreenGrid& grid = the_screen().grid;
  if (grid.rows == LINES && grid.columns == COLS) return;
  ResizeScreen(LINES, COLS);
  setup.redraw(setup.context);
}

void draw() {
  const ScreenGrid& grid = the_screen().grid;
  if (LINES < grid.rows || COLS < grid.columns) {
    g_terminal.too_small = true;
    show_size_message();
  } else {
    if (g_terminal.too_small) {
      g_terminal.too_small = false;
      forget_shown(g_terminal.renderer);
    }
    render_screen(g_terminal.renderer, the_screen());
  }
  clock_gettime(CLOCK_MONOTONIC, &g_terminal.last_present);
}

void present_screen(bool now) {
  if (g_state != kFullScreen) return;
  if (!now && milliseconds_since(g_terminal.last_present) < kGatheredPresentMs) return;
  draw();
}

bool next_terminal_key(HostKey& key, int timeout_ms) {
  if (g_state != kFullScreen) return false;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    int wait = timeout_ms;
    if (timeout_ms > 0) {
      long left = timeout_ms - milliseconds_since(start);
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    timeout(wait < 0 ? -1 : wait);
    wint_t input = 0;
    int status = get_wch(&input);
    if (status == ERR) return false;
    switch (translate_key(g_terminal.keys, status, input, key)) {
      case kKeyTaken:
        if (status == OK && input == kKeyEscape && drop_unknown_sequence()) break;
        return true;
      case kTerminalResized:
        // ncurses has taken the new size; everything is drawn again.
        forget_shown(g_terminal.renderer);
        update_restore();
        fit_grid();
        draw();
        break;
      case kNoKey:
        break;
    }
  }
}

// The terminal's own cursor back, before what endwin sends.
void reset_cursor_style() {
  const char* reset = cursor_style_reset();
  if (reset == nullptr) return;
  std::fputs(reset, stdout);
  std::fflush(stdout);
}

void stop_at_exit() {
  stop_terminal();
}

}  // namespace

#ifdef QUON_SANITIZER_HOOKS
// A sanitizer's report ends the program with _exit, past atexit and the signal handlers: give the
// terminal back before the report (so that it is seen on the normal screen) and at the death.
extern "C" void __asan_on_error() {
  restore_once();
}
#endif

int start_terminal(const TerminalSetup& setup) {
  if (g_state != kOff) return 0;
  g_terminal.setup = setup;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "%s: the screen needs a terminal on standard input and output\n",
                 setup.program);
    return 1;
  }
  choose_locale();
  g_saved_modes_valid = tcgetattr(STDOUT_FILENO, &g_saved_modes) == 0;
  g_terminal.screen = newterm(nullptr, stdout, stdin);
  if (g_terminal.screen == nullptr) {
    const char* term = std::getenv("TERM");
    std::fprintf(stderr, "%s: cannot drive the terminal type \"%s\"\n", setup.program,
                 term ? term : "");
    return 1;
  }
  set_term(g_terminal.screen);
  raw();  // Ctrl+C is a key (Stop), not a signal
  noecho();
  nonl();  // Enter arrives as 13
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  typeahead(-1);  // a refresh is always completed, even with keys waiting
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscapeDelayMs);
  start_renderer(g_terminal.renderer, stdout);
  load_key_map(g_terminal.keys);
  prepare_restore();
  g_state = kFullScreen;
  install_handlers();
#ifdef QUON_SANITIZER_HOOKS
  __sanitizer_set_death_callback(restore_once);
#endif
  if (!g_terminal.exit_registered) {
    std::atexit(stop_at_exit);
    g_terminal.exit_registered = true;
  }
  ScreenHost& host = the_screen().host;
  host.present = present_screen;
  host.next_key = next_terminal_key;
  host.suspend = suspend_terminal;
  host.resume = resume_terminal;
  host.release = stop_terminal;
  g_terminal.too_small = false;
  fit_grid();
  draw();
  return 0;
}

void set_ending_cleanup(void (*cleanup)()) {
  g_ending_cleanup = cleanup;
}

void stop_terminal() {
  if (g_state == kOff) return;
  if (g_state == kFullScreen) {
    reset_cursor_style();
    endwin();
  }
  g_state = kOff;
  remove_handlers();
  delscreen(g_terminal.screen);
  g_terminal.screen = nullptr;
  ScreenHost& host = the_screen().host;
  if (host.present == present_screen) host.present = nullptr;
  if (host.next_key == next_terminal_key) host.next_key = nullptr;
  if (host.suspend == suspend_terminal) host.suspend = nullptr;
  if (host.resume == resume_terminal) host.resume = nullptr;
  if (host.release == stop_terminal) host.release = nullptr;
}

void suspend_terminal() {
  if (g_state != kFullScreen) return;
  reset_cursor_style();
  g_state = kSuspended;
  endwin();
  // Each child starts on a cleared screen, not below what the one before it left there.
  if (const char* clear = terminal_string("clear")) {
    std::fputs(clear, stdout);
    std::fflush(stdout);
  }
}

void resume_terminal() {
  if (g_state != kSuspended) return;
  g_state = kFullScreen;
  forget_shown(g_terminal.renderer);
  draw();
}

}  // namespace quon
