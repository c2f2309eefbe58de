// Showing the grid on a terminal: what each terminal column shows, the difference to what it shows
// already, and the ncurses calls that send that difference.
//
// The grid knows nothing of terminals; this is where a cell becomes a glyph in one or two columns
// with a colour and effects. The renderer keeps a shadow of what the terminal shows, so that a
// refresh sends only the cells that changed (ncurses' own optimisation comes on top).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "ui/screen.h"

namespace quon {

// How one terminal column of the grid's area looks.
enum ShownKind : uint8_t {
  kNarrowGlyph,   // a glyph one column wide
  kWideGlyph,     // a glyph two columns wide, covering the next column too
  kCoveredColumn  // the second column of the wide glyph before it
};

// The effects that a shown column keeps from its attribute: colour, underline, reverse, blink.
constexpr uint8_t kShownStyleMask = 0xE0 | kUnderlineBit | kReverseBit | kBlinkBit;
constexpr uint8_t kPlainStyle = kWhite << 5;  // what a hidden cell or a dark screen shows

struct ShownCell {
  char32_t glyph = U' ';
  uint8_t style = kPlainStyle;
  uint8_t kind = kNarrowGlyph;
  bool operator==(const ShownCell&) const = default;
};

using ShownScreen = std::vector<ShownCell>;  // row by row, as many as the grid has cells
using ShownRow = std::vector<ShownCell>;

// The number of columns the terminal gives a character (wcwidth in a terminal).
using GlyphWidth = int (*)(char32_t);

// What the columns of one grid row show (`out` takes the grid's width). A double-byte character
// takes its two columns: one wide glyph, or a narrow glyph and a blank; a half without its other
// half shows as a blank, as does a cell without its visible bit, and every cell while the display
// is off.
void layout_row(const ScreenGrid& grid, int row, bool display_on, GlyphWidth width, ShownRow& out);

// Receives the runs of columns to send: `count` cells from (row, column), both 1-based.
struct CellSink {
  void (*write)(void* context, int row, int column, const ShownCell* cells, int count) = nullptr;
  void* context = nullptr;
};

struct RenderStats {
  int cells_sent = 0;    // columns written to the terminal on the last refresh
  int rows_touched = 0;  // rows that had any of them
};

// The shadow of what the terminal shows. Not valid: the terminal shows something else (at
// start, after a resize, after a child process, for a grid of another size); the next refresh
// sends every cell.
struct ShownShadow {
  ShownScreen cells;
  int rows = 0;
  int columns = 0;
  bool valid = false;
};

// Lays the screen out and gives the sink every run of columns that differs from the shadow, then
// remembers them as shown. A covered column carries its wide glyph and style, so it changes
// together with the glyph and a run never begins on it.
RenderStats send_changes(ShownShadow& shadow, const Screen& screen, GlyphWidth width,
                         CellSink sink);

// How a shown cell is drawn: its effects and, on a terminal with colours, its colour. Without
// colours (the terminal has none, or NO_COLOR asks for none) the effects stay, and the machine's
// highlight colour, yellow, is drawn bold, so that what only its colour set apart (a cursor bar
// on a marked line, the mask in use on the key bar) still stands out.
struct CellLook {
  bool reverse = false;
  bool underline = false;
  bool blink = false;
  bool bold = false;
  int colour = -1;  // native colour number 0-7; -1: the terminal's default
  bool operator==(const CellLook&) const = default;
};
CellLook look_of(const ShownCell& cell, bool colour);

// Whether colours may be used, by the NO_COLOR convention: not when NO_COLOR is set to a text
// that is not empty (its value is null when unset).
bool colours_allowed(const char* no_color);

// The terminal side: colours, the cursor's last state and the shadow.
struct TerminalRenderer {
  ShownShadow shadow;
  FILE* output = nullptr;  // the stream that the ncurses screen writes to
  bool colour = false;     // the terminal has the eight colours, and they are wanted
  int cursor_mode = -1;    // last curs_set: 0 hidden, 1 underline, 2 block
  int cursor_style = -1;   // last cursor-style code sent (DECSCUSR), where the terminal has one
  RenderStats last;
};

// Sets the terminal's colours up for the renderer (none when NO_COLOR asks for none); call once
// after the ncurses screen that writes to `output` is made.
void start_renderer(TerminalRenderer& renderer, FILE* output);
// The terminal shows something else now: the next refresh repaints all and sets the cursor.
void forget_shown(TerminalRenderer& renderer);
// Brings the terminal up to date with the screen: changed cells, the cursor, and an update.
void render_screen(TerminalRenderer& renderer, const Screen& screen);
// The terminal's width of a character, from the locale (wcwidth).
int terminal_width(char32_t c);
// The cursor-style sequence that gives the terminal its own cursor back, or null.
const char* cursor_style_reset();
// The terminfo string capability `name`, or null when the terminal has none.
const char* terminal_string(const char* name);

}  // namespace quon
