#include "terminal/terminal_render.h"

#include <curses.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "terminal/glyphs.h"

namespace quon {

namespace {

// A blank looks the same in every colour and blinking or not; only reverse and underline show.
// Folding those away spares the terminal cells that would not look any different.
ShownCell shown_blank(uint8_t attribute) {
  ShownCell cell;
  if ((attribute & kVisibleBit) != 0 && (attribute & (kReverseBit | kUnderlineBit)) != 0) {
    cell.style = attribute & kShownStyleMask;
  }
  return cell;
}

ShownCell shown_glyph(char32_t glyph, uint8_t attribute, uint8_t kind) {
  if ((attribute & kVisibleBit) == 0) return ShownCell{};
  if (glyph == U' ') return shown_blank(attribute);
  return ShownCell{glyph, static_cast<uint8_t>(attribute & kShownStyleMask), kind};
}

char32_t single_glyph(uint8_t code, GlyphWidth width) {
  char32_t glyph = glyph_of_single_byte(code);
  if (width(glyph) == 1) return glyph;
  return width(kUnknownSingleByte) == 1 ? kUnknownSingleByte : U'?';
}

// The character of a Unicode cell, or its stand-in where the terminal would not draw it in one
// column.
char32_t unicode_glyph(uint16_t code, GlyphWidth width) {
  char32_t glyph = code;
  if (width(glyph) == 1) return glyph;
  return width(kUnknownSingleByte) == 1 ? kUnknownSingleByte : U'?';
}

// The glyph of a double-byte character and its width, 1 or 2 columns.
char32_t double_glyph(uint16_t code, GlyphWidth width, int& columns) {
  for (char32_t glyph : {glyph_of_double_byte(code), kUnknownDoubleByte}) {
    columns = width(glyph);
    if (columns == 1 || columns == 2) return glyph;
  }
  columns = 1;
  return U'?';
}

}  // namespace

void layout_row(const ScreenGrid& grid, int row, bool display_on, GlyphWidth width, ShownRow& out) {
  const int last_column = grid.columns;
  out.resize(static_cast<size_t>(last_column));
  for (int c = 1; c <= last_column; ++c) {
    ShownCell& shown = out[c - 1];
    const TextCell& cell = grid.at(row, c);
    if (!display_on) {
      shown = ShownCell{};
    } else if (cell.half == kWholeCell) {
      shown = shown_glyph(single_glyph(static_cast<uint8_t>(cell.code), width), cell.attribute,
                          kNarrowGlyph);
    } else if (cell.half == kUnicodeCell) {
      shown = shown_glyph(unicode_glyph(cell.code, width), cell.attribute, kNarrowGlyph);
    } else if (cell.half == kLeftHalf && c < last_column &&
               grid.at(row, c + 1).half == kRightHalf && grid.at(row, c + 1).code == cell.code) {
      const TextCell& right = grid.at(row, c + 1);
      int columns = 0;
      char32_t glyph = double_glyph(cell.code, width, columns);
      if ((cell.attribute & kVisibleBit) == 0) {
        shown = ShownCell{};
        out[c] = shown_blank(right.attribute);
      } else if (columns == 2) {
        // The terminal cannot colour half a glyph: the left half's attribute is the character's.
        shown = shown_glyph(glyph, cell.attribute, kWideGlyph);
        out[c] = ShownCell{glyph, shown.style, kCoveredColumn};
      } else {
        // Drawn one column wide: a blank keeps the columns after it where the grid has them.
        shown = shown_glyph(glyph, cell.attribute, kNarrowGlyph);
        out[c] = shown_blank(right.attribute);
      }
      ++c;
    } else {
      shown = shown_blank(cell.attribute);  // a half whose other half is gone
    }
  }
}

RenderStats send_changes(ShownShadow& shadow, const Screen& screen, GlyphWidth width,
                         CellSink sink) {
  RenderStats stats;
  const int rows = screen.grid.rows;
  const int columns = screen.grid.columns;
  if (shadow.rows != rows || shadow.columns != columns) {
    shadow.cells.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), ShownCell{});
    shadow.rows = rows;
    shadow.columns = columns;
    shadow.valid = false;
  }
  ShownRow wanted;
  for (int row = 1; row <= rows; ++row) {
    layout_row(screen.grid, row, screen.text.display_on, width, wanted);
    ShownCell* shown = &shadow.cells[static_cast<size_t>((row - 1) * columns)];
    bool touched = false;
    int c = 0;
    while (c < columns) {
      if (shadow.valid && wanted[c] == shown[c]) {
        ++c;
        continue;
      }
      int first = c;
      while (c < columns && !(shadow.valid && wanted[c] == shown[c])) ++c;
      if (sink.write != nullptr)
        sink.write(sink.context, row, first + 1, wanted.data() + first, c - first);
      stats.cells_sent += c - first;
      touched = true;
    }
    if (touched) {
      ++stats.rows_touched;
      for (int i = 0; i < columns; ++i) shown[i] = wanted[i];
    }
  }
  shadow.valid = true;
  return stats;
}

namespace {

// Native colour numbers to the terminal's: black, blue, red, magenta, green, cyan, yellow, white.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_RED,    COLOR_MAGENTA,
                                    COLOR_GREEN, COLOR_CYAN, COLOR_YELLOW, COLOR_WHITE};

struct NcursesSink {
  bool colour;
  std::vector<cchar_t> run;  // reused from run to run
};

void write_to_stdscr(void* context, int row, int column, const ShownCell* cells, int count) {
  NcursesSink& sink = *static_cast<NcursesSink*>(context);
  if (sink.run.size() < static_cast<size_t>(count)) sink.run.resize(static_cast<size_t>(count));
  cchar_t* run = sink.run.data();
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const ShownCell& cell = cells[i];
    if (cell.kind == kCoveredColumn) continue;  // the wide glyph before it covers it
    const CellLook look = look_of(cell, sink.colour);
    attr_t attributes = A_NORMAL;
    if (look.reverse) attributes |= A_REVERSE;
    if (look.underline) attributes |= A_UNDERLINE;
    if (look.blink) attributes |= A_BLINK;
    if (look.bold) attributes |= A_BOLD;
    short pair = look.colour >= 0 ? static_cast<short>(look.colour + 1) : 0;
    wchar_t text[2] = {static_cast<wchar_t>(cell.glyph), L'\0'};
    setcchar(&run[n++], text, attributes, pair, nullptr);
  }
  // Writes in place: no cursor advance, so the bottom-right cell is written like any other.
  mvadd_wchnstr(row - 1, column - 1, run, n);
}

// The cursor's shape from its raster lines: a cursor reaching into the upper half of the cell is
// a block, one in the lower half an underline.
bool block_cursor(const TextState& text) {
  return text.cursor_first_line < 8;
}

void show_cursor(TerminalRenderer& renderer, const Screen& screen) {
  const TextState& text = screen.text;
  bool visible = text.cursor_visible && text.display_on;
  int mode = !visible ? 0 : block_cursor(text) ? 2 : 1;
  if (visible) {
    int row = std::clamp(text.cursor_row, 1, screen.grid.rows);
    int column = std::clamp(text.cursor_column, 1, screen.grid.columns);
    move(row - 1, column - 1);
    // Where the terminal can set its cursor's shape, a blinking block or underline as the
    // machine's own cursor; curs_set alone only makes it more or less visible on most terminals.
    const char* set_style = terminal_string("Ss");
    int style = mode == 2 ? 1 : 3;
    if (set_style != nullptr && style != renderer.cursor_style && renderer.output != nullptr) {
      // Straight to the terminal: ncurses has nothing pending between two updates.
      std::fputs(tiparm(set_style, style), renderer.output);
      std::fflush(renderer.output);
      renderer.cursor_style = style;
    }
  }
  if (mode == 0 && renderer.cursor_mode != 0) {
    curs_set(0);  // before the update, so the cursor is not seen running over the changes
    renderer.cursor_mode = 0;
  }
  refresh();
  if (mode != 0 && mode != renderer.cursor_mode) {
    if (curs_set(mode) == ERR && mode == 2) curs_set(1);
    renderer.cursor_mode = mode;
  }
}

}  // namespace

CellLook look_of(const ShownCell& cell, bool colour) {
  CellLook look;
  look.reverse = (cell.style & kReverseBit) != 0;
  look.underline = (cell.style & kUnderlineBit) != 0;
  look.blink = (cell.style & kBlinkBit) != 0;
  const int native = cell.style >> 5;
  if (colour) {
    look.colour = native;
  } else {
    look.bold = native == kYellow;
  }
  return look;
}

bool colours_allowed(const char* no_color) {
  return no_color == nullptr || no_color[0] == '\0';
}

void start_renderer(TerminalRenderer& renderer, FILE* output) {
  renderer.output = output;
  renderer.colour = false;
  if (colours_allowed(std::getenv("NO_COLOR")) && has_colors() && start_color() == OK &&
      COLOR_PAIRS > 8) {
    for (short i = 0; i < 8; ++i)
      init_pair(static_cast<short>(i + 1), kCursesColour[i], COLOR_BLACK);
    renderer.colour = true;
  }
  forget_shown(renderer);
}

void forget_shown(TerminalRenderer& renderer) {
  renderer.shadow.valid = false;
  renderer.cursor_mode = -1;
  renderer.cursor_style = -1;
  erase();
  clearok(curscr, TRUE);
}

void render_screen(TerminalRenderer& renderer, const Screen& screen) {
  NcursesSink context{renderer.colour, {}};
  renderer.last =
      send_changes(renderer.shadow, screen, terminal_width, CellSink{write_to_stdscr, &context});
  show_cursor(renderer, screen);
}

int terminal_width(char32_t c) {
  return wcwidth(static_cast<wchar_t>(c));
}

const char* cursor_style_reset() {
  return terminal_string("Se");
}

const char* terminal_string(const char* name) {
  char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

}  // namespace quon
