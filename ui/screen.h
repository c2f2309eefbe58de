// The screen: the 80 x 25 grid of text cells, the text-output state and the keyboard state.
//
// It is the one piece of program-wide state besides AppState. The grid is the truth of what the
// user sees; a host front end (terminal/terminal.cc) shows it and feeds keys in through
// ScreenHost, and knows nothing the grid does not say. Rows and columns are 1-based everywhere.
// The system's grid is always 80 x 25; a tool beside it may give its grid the terminal's size.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/message_catalogue.h"

namespace quon {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr uint8_t kWhiteVisible = 225;  // white, visible: the attribute of a cleared screen

// Which part of a character a cell holds. A double-byte character takes two adjacent cells of
// one row, both carrying its full code; rectangle operations repair characters they cut in half.
// A Unicode cell holds a character that Shift-JIS lacks (Spår's å), one column wide, its code the
// character's (below U+10000): only a tool beside the system writes one, for the names and texts
// of files from elsewhere; the system's own texts are Shift-JIS.
enum CellHalf : uint8_t { kWholeCell = 0, kLeftHalf = 1, kRightHalf = 2, kUnicodeCell = 3 };

struct TextCell {
  uint16_t code = 32;  // single byte (0-255), the double-byte code (lead << 8 | second), or the
                       // character of a Unicode cell
  uint8_t attribute = kWhiteVisible;
  uint8_t half = kWholeCell;
};

// Attribute byte: bits 7-5 colour (native order), 3 underline, 2 reverse, 1 blink, 0 visible.
enum AttributeBit : uint8_t {
  kVisibleBit = 0x01,
  kBlinkBit = 0x02,
  kReverseBit = 0x04,
  kUnderlineBit = 0x08,
};
inline int AttributeColour(uint8_t attribute) {
  return attribute >> 5;
}

// Native colour numbers (the numbering of FillAttributes and the attribute byte).
enum NativeColour { kBlack, kBlue, kRed, kMagenta, kGreen, kCyan, kYellow, kWhite };

struct ScreenGrid {
  int rows = kScreenRows;
  int columns = kScreenColumns;
  std::vector<TextCell> cells = std::vector<TextCell>(kScreenRows * kScreenColumns);
  TextCell& at(int row, int column) { return cells[index(row, column)]; }
  const TextCell& at(int row, int column) const { return cells[index(row, column)]; }

 private:
  size_t index(int row, int column) const {
    return static_cast<size_t>((row - 1) * columns + (column - 1));
  }
};

// A saved rectangle: width x height attribute words, row by row, then as many code words. The
// attribute word carries the cell's half in its upper byte, so a restore is exact.
using SaveArea = std::vector<uint16_t>;

struct TextState {
  int cursor_row = 1;
  int cursor_column = 1;
  bool cursor_visible = true;
  int cursor_first_line = 14;  // raster lines 0-15 of a cell; 14-15 is an underline
  int cursor_last_line = 15;
  uint8_t text_attribute = kWhiteVisible;
  int scroll_top = 1;
  int scroll_bottom = kScreenRows;
  bool display_on = true;
};

// One key as the host delivers it, before function-key definitions and traps apply.
struct HostKey {
  enum Kind : uint8_t { kBytes, kSpecial, kFunction };
  Kind kind = kBytes;
  std::string bytes;  // kBytes: one character or control byte in Shift-JIS
  uint8_t code = 0;   // kSpecial: the special-key code (72 Up, ...); kFunction: 1-10
  bool shift = false;
};

// Key codes of the special keys, the second byte of their two-byte key strings.
enum SpecialKey : uint8_t {
  kKeyStop = 70,
  kKeyHome = 71,
  kKeyUp = 72,
  kKeyRollDown = 73,
  kKeyLeft = 75,
  kKeyRight = 77,
  kKeyHelp = 79,
  kKeyDown = 80,
  kKeyRollUp = 81,
  kKeyInsert = 82,
  kKeyDelete = 83,
};

// The one-byte key strings of the control keys.
enum ControlKey : uint8_t {
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyEscape = 27,
};

// A key trap: when its key arrives while the trap is enabled, the handler runs in place of the
// key; while it is defined but disabled, its key is dropped.
struct KeyTrap {
  bool defined = false;
  uint8_t shift_state = 0;  // 0: no shift key pressed
  uint8_t key_code = 0;
  bool enabled = false;
  void (*handler)(void* context) = nullptr;
  void* context = nullptr;
};
constexpr int kKeyTrapCount = 16;

// How the screen reaches the real machine. Both hooks may be null (tests without a terminal).
struct ScreenHost {
  // Shows the grid as it is now. With now false the host may wait a little and gather several
  // calls into one refresh (long work calls it between its steps).
  void (*present)(bool now) = nullptr;
  // Waits up to timeout_ms (0: do not wait) for a key; true and the key when one came.
  bool (*next_key)(HostKey& key, int timeout_ms) = nullptr;
  // Around a child process: the real screen in its normal mode while the child runs, then the
  // full screen again, redrawn from the grid.
  void (*suspend)() = nullptr;
  void (*resume)() = nullptr;
  // Gives the real screen back for good, as the program ends.
  void (*release)() = nullptr;
};

struct KeyboardState {
  std::array<std::string, 11> function_keys;  // definitions of F1..F10
  std::deque<HostKey> typed;                  // keys read from the host, not yet taken
  bool shift_pressed = false;                 // Shift came with the last key taken
  std::array<KeyTrap, kKeyTrapCount> traps;
  bool in_trap_handler = false;
};

struct Screen {
  ScreenGrid grid;
  TextState text;
  KeyboardState keyboard;
  ScreenHost host;
  // The translations of the screen's texts in the user's language (ui/screen_text.h); empty for
  // the original texts.
  TextCatalogue texts;
};

// The one screen of the program.
Screen& the_screen();

// The host hooks, for the ones who run children and end the program; each does nothing without
// a host.
void SuspendScreenHost();
void ResumeScreenHost();
void ReleaseScreenHost();

// Puts the screen back to its state at program start (a blank white 80 x 25 grid, cursor at the
// top left, no definitions or traps, the original texts); the host hooks are kept.
void ResetScreen();

// Gives the grid another size (at least 1 x 1), every cell a blank in white; the scroll region
// becomes all rows and the cursor stays inside. The system never calls it: its grid is 80 x 25.
void ResizeScreen(int rows, int columns);

}  // namespace quon
