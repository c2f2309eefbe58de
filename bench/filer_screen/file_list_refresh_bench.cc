// The bytes that the terminal is sent for the file list's keys: a cursor move inside the window
// (two rows change), a move past the window's edge (the window scrolls by one row), a page turned,
// a file marked and every file marked. The file list is opened on a real directory of 750 files
// and shown through the terminal renderer on an ncurses screen that writes to a file, so every
// byte can be counted.
#include <curses.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "filer/file_list.h"
#include "terminal/terminal_render.h"
#include "ui/screen.h"

using namespace quon;

namespace {

std::string take_output(FILE* file) {
  std::fflush(file);
  struct stat st;
  fstat(fileno(file), &st);
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  if (pread(fileno(file), bytes.data(), bytes.size(), 0) < 0) bytes.clear();
  std::rewind(file);
  if (ftruncate(fileno(file), 0) != 0) bytes.clear();
  return bytes;
}

std::string special(SpecialKey key) {
  return std::string{'\0', static_cast<char>(key)};
}

struct Measured {
  size_t bytes = 0;
  int cells = 0;
  int rows = 0;
  double seconds = 0;
  int rounds = 0;
};

}  // namespace

int main() {
  std::setlocale(LC_ALL, "C.UTF-8");
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);

  std::string pattern = (std::filesystem::temp_directory_path() / "quon-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::string directory = pattern;
  for (int i = 1; i <= 800; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/S%04d.MID", i);
    if (FILE* f = std::fopen((directory + name).c_str(), "w")) std::fclose(f);
  }

  FILE* output = std::tmpfile();
  FILE* input = std::fopen("/dev/null", "r");
  SCREEN* screen = nullptr;
  const char* term = nullptr;
  for (const char* candidate : {"xterm-256color", "tmux-256color", "xterm"}) {
    screen = newterm(candidate, output, input);
    if (screen != nullptr) {
      term = candidate;
      break;
    }
  }
  if (screen == nullptr || output == nullptr) {
    std::fprintf(stderr, "file_list_refresh_bench: no terminfo entry to measure with\n");
    return 1;
  }
  set_term(screen);
  typeahead(-1);
  TerminalRenderer renderer;
  start_renderer(renderer, output);

  AppState state;
  std::string error;
  if (start_dos_machine(state.machine, ("C=" + directory).c_str(), directory, error) != 0) {
    std::fprintf(stderr, "file_list_refresh_bench: %s\n", error.c_str());
    return 1;
  }
  state.current_drive = 3;
  state.drive_count = 3;
  state.drive_paths[3] = "C:\\";
  state.file_mask = "*.*";
  const char* masks[] = {"*.mm2", "*.sng", "*.rcp", "*.mid", "*.*"};
  for (int slot = 6; slot <= 10; ++slot) state.trimmed_masks[slot] = masks[slot - 6];
  ResetScreen();
  FileListScreen list;
  open_file_list(state, list);
  show_cursor(list);
  render_screen(renderer, the_screen());
  std::string first = take_output(output);
  std::printf("terminal %s, 80 x 25, a list of %d lines; first paint: %zu bytes\n\n", term,
              list.count, first.size());

  HandOverRequest unused;
  auto press = [&](const std::string& key, Measured& m) {
    hide_cursor(list);
    act_on_key(state, list, key, unused);
    show_cursor(list);
    auto start = std::chrono::steady_clock::now();
    render_screen(renderer, the_screen());
    std::fflush(output);
    m.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.bytes += take_output(output).size();
    m.cells += renderer.last.cells_sent;
    m.rows += renderer.last.rows_touched;
    ++m.rounds;
  };
  auto print = [](const char* name, const Measured& m) {
    std::printf("%-38s %8zu %8d %6.1f %12.2f\n", name, m.bytes / m.rounds, m.cells / m.rounds,
                static_cast<double>(m.rows) / m.rounds, m.seconds / m.rounds * 1e6);
  };
  std::printf("%-38s %8s %8s %6s %12s\n", "key", "bytes", "cells", "rows", "us/refresh");

  // Down and Up between lines 5 and 6: only the two rows of the bar change.
  Measured inside;
  for (int i = 0; i < 4; ++i) press(special(kKeyDown), inside);
  inside = {};
  for (int i = 0; i < 500; ++i) press(special(i % 2 == 0 ? kKeyDown : kKeyUp), inside);
  print("Down/Up inside the window", inside);

  // Down on the window's last row: the window scrolls by one row and one line is written.
  Measured edge;
  while (list.cursor < list.bottom) press(special(kKeyDown), edge);
  edge = {};
  for (int i = 0; i < 500; ++i) press(special(kKeyDown), edge);
  print("Down past the window's edge (scroll)", edge);

  Measured page;
  for (int i = 0; i < 10; ++i) press(special(kKeyRollUp), page);
  print("Roll Up, a page turned", page);

  Measured mark;
  press(special(kKeyRollDown), mark);
  mark = {};
  for (int i = 0; i < 20; ++i) press(" ", mark);
  print("Space, a file marked", mark);

  Measured all;
  for (int i = 0; i < 20; ++i) press(special(kKeyHome), all);
  print("Home/Clear, every file marked or none", all);

  endwin();
  delscreen(screen);
  std::fclose(input);
  std::filesystem::remove_all(directory);
  return 0;
}
