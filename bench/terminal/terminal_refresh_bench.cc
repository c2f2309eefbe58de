// The cost of one refresh of the terminal front end, measured on an ncurses screen that writes to
// a file (newterm), so that every byte it sends to the "terminal" can be counted and read back.
//
// For each kind of change it prints the bytes per refresh, the cells and rows that the renderer
// sent, the rows that the output actually wrote to (parsed from the cursor movements in it) and
// the time per refresh.
#include <curses.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "terminal/terminal_render.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

using namespace quon;

namespace {

// Follows the terminal's cursor row through all the output, from the first byte on: absolute and
// relative moves, line feeds and reverse index. Each stretch of output gives the rows (1-based)
// that it writes characters to or erases in.
struct RowTracker {
  int row = 1;
  std::set<int> rows_written(const std::string& out);
};

std::set<int> RowTracker::rows_written(const std::string& out) {
  std::set<int> rows;
  size_t i = 0;
  while (i < out.size()) {
    unsigned char b = static_cast<unsigned char>(out[i]);
    if (b == 0x1B && i + 1 < out.size() && out[i + 1] == '[') {
      size_t end = i + 2;
      while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) ++end;
      if (end >= out.size()) break;
      std::string parameters = out.substr(i + 2, end - i - 2);
      int first = std::atoi(parameters.c_str());
      switch (out[end]) {
        case 'H':  // cursor position: row;column
        case 'f':
        case 'd':  // row only
          row = first > 0 ? first : 1;
          break;
        case 'A':
          row -= first > 0 ? first : 1;
          break;
        case 'B':
          row += first > 0 ? first : 1;
          break;
        case 'K':  // erase in line, erase characters: they change cells too
        case 'X':
          rows.insert(row);
          break;
        case 'J':
          for (int r = row; r <= kScreenRows; ++r) rows.insert(r);
          break;
        default:
          break;
      }
      i = end + 1;
    } else if (b == 0x1B) {
      if (i + 1 < out.size() && out[i + 1] == 'M') --row;  // reverse index
      // ESC and one final byte, or ESC, an intermediate (charset choice) and a final byte.
      i += (i + 1 < out.size() && out[i + 1] >= 0x20 && out[i + 1] <= 0x2F) ? 3 : 2;
    } else if (b == '\n') {
      ++row;
      ++i;
    } else if (b < 0x20 || b == 0x7F) {
      ++i;  // carriage return, shift in/out and the like
    } else {
      rows.insert(row);
      ++i;
    }
  }
  return rows;
}

std::string rows_text(const std::set<int>& rows) {
  if (rows.size() > 3) return std::to_string(rows.size()) + " rows";
  std::string text;
  for (int r : rows) text += (text.empty() ? "row " : ",") + std::to_string(r);
  return text.empty() ? "none" : text;
}

struct Output {
  FILE* file;
  std::string take() {
    std::fflush(file);
    int fd = fileno(file);
    struct stat st;
    fstat(fd, &st);
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    if (pread(fd, bytes.data(), bytes.size(), 0) < 0) bytes.clear();
    std::rewind(file);
    if (ftruncate(fd, 0) != 0) bytes.clear();
    return bytes;
  }
};

void write_at(int row, int column, int colour, const std::string& text) {
  MoveCursor(row, column);
  SetTextColour(colour);
  WriteText(text);
}

// A screen like the filer's: a frame, a list of names with sizes, a coloured bar.
void draw_base_screen() {
  ResetScreen();
  ClearText();
  DrawFrame(0, 1, 1, 78, 23, kFrameTopLeft, kFrameTopRight, kFrameBottomLeft, kFrameBottomRight,
            kFrameHorizontal, kFrameVertical);
  FillAttributes(1, 1, 80, 25, 0, kCyan);
  for (int row = 2; row <= 24; ++row) {
    char line[80];
    std::snprintf(line, sizeof line, "SONG%04d.MID  %8d  ", row, row * 1234);
    write_at(row, 3, kTextWhite, line + sjis("曲名の一覧 ●Σ"));
  }
}

// Row 12 as two texts that differ in every column, plain and as a reversed bar.
void draw_row(bool second) {
  std::string text =
      second ? sjis("漢字かなカナ交じりの行です。") + std::string(50, 'x') : std::string(78, 'a');
  write_at(12, 2, second ? kTextYellow : kTextWhite, text.substr(0, 78));
  FillAttributes(12, 2, 78, 1, second ? 4 : 0, second ? kYellow : kWhite);
}

// Every cell different between the two.
void draw_full(bool second) {
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string text;
    while (text.size() < 80) text += second ? sjis("全画面の書き換え") : std::string("0123456789");
    MoveCursor(row, 1);
    SetTextColour(second ? kTextGreen : kTextMagenta);
    WriteText(text.substr(0, row == kScreenRows ? 79 : 80));
    FillAttributes(row, 1, 80, 1, second ? 0 : 8, second ? kGreen : kMagenta);
  }
}

struct Case {
  const char* name;
  void (*change)(bool second);
};

}  // namespace

int main() {
  std::setlocale(LC_ALL, "C.UTF-8");
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  Output output{std::tmpfile()};
  FILE* input = std::fopen("/dev/null", "r");
  SCREEN* screen = nullptr;
  const char* term = nullptr;
  for (const char* candidate : {"xterm-256color", "tmux-256color", "xterm"}) {
    screen = newterm(candidate, output.file, input);
    if (screen != nullptr) {
      term = candidate;
      break;
    }
  }
  if (screen == nullptr || output.file == nullptr) {
    std::fprintf(stderr, "terminal_refresh_bench: no terminfo entry to measure with\n");
    return 1;
  }
  set_term(screen);
  typeahead(-1);
  TerminalRenderer renderer;
  start_renderer(renderer, output.file);

  draw_base_screen();
  render_screen(renderer, the_screen());
  std::string first = output.take();
  RowTracker tracker;
  tracker.rows_written(first);
  std::printf("terminal %s, 80 x 25; first paint: %zu bytes, %d cells on %d rows\n\n", term,
              first.size(), renderer.last.cells_sent, renderer.last.rows_touched);

  const Case cases[] = {
      {"nothing changed", [](bool) {}},
      {"one row (text and bar)", draw_row},
      {"one row, colours only",
       [](bool second) { FillAttributes(5, 2, 78, 1, second ? 4 : 0, kCyan); }},
      {"full screen", draw_full},
  };
  std::printf("%-24s %10s %8s %8s  %-22s %12s\n", "change", "bytes", "cells", "rows",
              "rows written (parsed)", "us/refresh");
  for (const Case& c : cases) {
    draw_base_screen();
    render_screen(renderer, the_screen());
    tracker.rows_written(output.take());
    constexpr int kRounds = 2000;
    double seconds = 0;
    size_t bytes = 0;
    std::set<int> written;
    RenderStats stats;
    for (int round = 0; round < kRounds; ++round) {
      c.change(round % 2 == 1);
      auto start = std::chrono::steady_clock::now();
      render_screen(renderer, the_screen());
      std::fflush(output.file);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::string sent = output.take();
      bytes += sent.size();
      std::set<int> rows = tracker.rows_written(sent);
      if (round == kRounds - 1) {
        written = rows;
        stats = renderer.last;
      }
    }
    std::printf("%-24s %10zu %8d %8d  %-22s %12.2f\n", c.name, bytes / kRounds, stats.cells_sent,
                stats.rows_touched, rows_text(written).c_str(), seconds / kRounds * 1e6);
  }
  endwin();
  delscreen(screen);
  std::fclose(input);
  return 0;
}
