// The screen front end in a real terminal: draws a known grid, then logs every key string it
// reads, one line of hex bytes per key (" shift" when Shift came with it), into the file named
// by its first argument. A few keys act after being logged: q ends the program, d switches the
// text display, h shows or hides the cursor, b makes it a block or an underline, z runs a child
// process between suspend and resume, c crashes, a aborts.
// The second argument names a file that receives the process id.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "base/sjis.h"
#include "terminal/terminal.h"
#include "ui/keyboard.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

using namespace quon;

namespace {

void write_at(int row, int column, int colour, const std::string& text) {
  MoveCursor(row, column);
  SetTextColour(colour);
  WriteText(text);
}

void draw_known_grid() {
  SetTextColour(kTextWhite);
  ClearText();
  write_at(1, 3, kTextYellow, "quon terminal probe");
  DrawFrame(0, 2, 1, 78, 8, kFrameTopLeft, kFrameTopRight, kFrameBottomLeft, kFrameBottomRight,
            kFrameHorizontal, kFrameVertical);
  DrawFrame(1, 8, 1, 78, 2, kFrameTeeRight, kFrameTeeLeft, kFrameBottomLeft, kFrameBottomRight,
            kFrameHorizontal, kFrameVertical);
  FillAttributes(2, 1, 80, 10, 0, kCyan);
  write_at(3, 3, kTextWhite, sjis("●Σ漢字ｱｲEND"));
  write_at(4, 3, kTextRed, "red");
  write_at(4, 8, kTextGreen, "green");
  write_at(4, 15, kTextWhite, "REV UL BL");
  FillAttributes(4, 15, 3, 1, 4, kYellow);
  FillAttributes(4, 19, 2, 1, 8, kWhite);
  FillAttributes(4, 22, 2, 1, 2, kMagenta);
  FillAttributes(4, 28, 3, 1, 4, kCyan);  // reversed blanks
  write_at(5, 3, kTextWhite, sjis("aXb 漢c"));
  FillAttributes(5, 4, 1, 1, 1, kWhite);  // X and 漢 hidden
  FillAttributes(5, 7, 2, 1, 1, kWhite);
  write_at(6, 3, kTextWhite, "\x86\xA5\x86\xB9\x86\xC5x");  // the machine's branch codes
  FillCharacters(7, 3, 1, 1, 0x80);                         // codes without a character
  write_at(7, 5, kTextWhite, "\x85\x40y");
  write_at(9, 3, kTextWhite, "Keys go to the log. q quits.");
  FillCharacters(25, 80, 1, 1, 'Z');
  FillAttributes(25, 80, 1, 1, 0, kGreen);
  write_at(24, 1, kTextWhite, "last key:");
}

std::string hex_of(const std::string& key) {
  std::string hex;
  char byte[4];
  for (unsigned char b : key) {
    std::snprintf(byte, sizeof byte, hex.empty() ? "%02x" : " %02x", b);
    hex += byte;
  }
  if (ShiftPressed()) hex += " shift";
  return hex;
}

void log_key(const char* path, const std::string& line) {
  FILE* log = std::fopen(path, "a");
  if (log == nullptr) return;
  std::fprintf(log, "%s\n", line.c_str());
  std::fclose(log);
}

void run_child() {
  suspend_terminal();
  std::system("printf 'child: type a line\\n'; read line; echo \"child read: $line\"");
  resume_terminal();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: terminal_probe KEY_LOG PID_FILE\n");
    return 2;
  }
  if (FILE* pid = std::fopen(argv[2], "w")) {
    std::fprintf(pid, "%d\n", static_cast<int>(getpid()));
    std::fclose(pid);
  }
  draw_known_grid();
  DefineFunctionKey(1, "F1!");
  if (start_terminal() != 0) return 1;
  for (;;) {
    std::string key = WaitKey();
    std::string line = hex_of(key);
    log_key(argv[1], line);
    FillCharacters(24, 11, 70, 1, ' ');
    write_at(24, 11, kTextWhite, line);
    if (key == "q") return 0;
    const TextState& text = the_screen().text;
    if (key == "d") SetTextDisplay(!text.display_on);
    if (key == "h") SetCursor(!text.cursor_visible);
    if (key == "b") SetCursor(true, text.cursor_first_line == 14 ? 1 : 14, 15);
    if (key == "z") run_child();
    if (key == "c") {
      // A real crash, not a signal sent; not at address 0, which UBSan would report first.
      volatile uintptr_t nowhere = 64;
      *reinterpret_cast<volatile int*>(nowhere) = 1;
    }
    if (key == "a") std::abort();
  }
}
