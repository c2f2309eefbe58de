#include "ui/line_input.h"

#include <string_view>

#include "base/sjis.h"
#include "ui/key_table.h"
#include "ui/keyboard.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

namespace quon {

namespace {

enum Mode { kInsert, kOverwrite };

// The working text and its byte-class map ('0' single byte, '1' and '2' the two bytes of a
// double-byte character), always changed together so that no edit can split a character.
struct Field {
  std::string text;
  std::string classes;

  // The class of byte k (1-based); nothing beyond the end.
  char class_at(size_t k) const { return k >= 1 && k <= classes.size() ? classes[k - 1] : '\0'; }

  // Bytes 1..p stay, `bytes` (with `marks`) follow, and the old text goes on from byte p + d.
  void splice(size_t p, std::string_view bytes, std::string_view marks, size_t d) {
    size_t from = p + d - 1;
    std::string rest = from < text.size() ? text.substr(from) : std::string();
    std::string rest_classes = from < classes.size() ? classes.substr(from) : std::string();
    text = text.substr(0, p) + std::string(bytes) + rest;
    classes = classes.substr(0, p) + std::string(marks) + rest_classes;
  }

  // A text grown past the width is cut there, one byte shorter when the cut would split a
  // double-byte character. Returns true when it was cut.
  bool cut_to(size_t width) {
    if (text.size() <= width) return false;
    size_t keep = class_at(width + 1) == '2' ? width - 1 : width;
    text.resize(keep);
    classes.resize(keep);
    return true;
  }
};

// A text cut back at the width can end before the text that the screen shows: the cells it no
// longer covers are blanked, so that the field never shows a character (or half of one) that the
// text does not hold.
int blanks_after_cut(size_t shown, size_t length) {
  return shown > length ? static_cast<int>(shown - length) : 0;
}

void show_cursor_for(Mode mode) {
  if (mode == kInsert) {
    SetCursor(true, 14, 15);  // underline
  } else {
    SetCursor(true, 1, 15);  // block
  }
}

// One call's editing: the field, the cursor's column, and what the next redraw writes.
struct Editing {
  Field field;
  int column = 0;
  int width = 0;
  bool up_down_ends = false;
  int cursor = 0;
  Mode mode = kInsert;
  bool redraw = true;
  int trailing_blanks = 0;
  bool ended = false;
  // Taken as the key came: the key string, the text bytes before the cursor, and the bytes the
  // screen shows.
  std::string_view key;  // valid while the key is acted on
  size_t before = 0;
  size_t shown = 0;

  void cursor_to_end() { cursor = column + static_cast<int>(field.text.size()); }
};

void move_right(Editing& e) {
  if (e.field.text.size() <= e.before) return;
  if (ShiftPressed()) {
    e.cursor_to_end();
  } else {
    e.cursor += e.field.class_at(e.before + 1) == '0' ? 1 : 2;
  }
}

void move_left(Editing& e) {
  if (e.before == 0) return;
  if (ShiftPressed()) {
    e.cursor = e.column;
  } else {
    e.cursor -= e.field.class_at(e.before) == '0' ? 1 : 2;
  }
}

void end_editing(Editing& e) {
  e.ended = true;
}

void switch_mode(Editing& e) {
  e.mode = e.mode == kInsert ? kOverwrite : kInsert;
  show_cursor_for(e.mode);
}

void delete_under_cursor(Editing& e) {
  if (e.field.text.empty() || e.field.text.size() <= e.before) return;
  size_t d = e.field.class_at(e.before + 1) == '1' ? 3 : 2;
  e.field.splice(e.before, "", "", d);
  e.trailing_blanks = static_cast<int>(d);  // wipes what the shorter text no longer covers
  e.redraw = true;
}

void delete_before_cursor(Editing& e) {
  if (e.field.text.empty() || e.before == 0) return;
  size_t d = e.field.class_at(e.before) == '2' ? 2 : 1;
  e.field.splice(e.before - d, "", "", d + 1);
  e.cursor -= static_cast<int>(d);
  e.trailing_blanks = static_cast<int>(1 + d);
  e.redraw = true;
}

// The typed bytes go in at the cursor in place of the old text's bytes before + 1 .. before +
// d - 1 (none for d = 1), and the cursor moves over them; a text grown past the width is cut
// there. True when it was cut.
bool put_typed(Editing& e, std::string_view bytes, std::string_view marks, size_t d, int advance) {
  e.field.splice(e.before, bytes, marks, d);
  e.cursor += advance;
  e.redraw = true;
  if (!e.field.cut_to(static_cast<size_t>(e.width))) return false;
  e.trailing_blanks = blanks_after_cut(e.shown, e.field.text.size());
  return true;
}

void type_single_byte(Editing& e) {
  std::string bytes(e.key);
  std::string_view marks = "0";
  size_t d = 1;
  if (e.mode == kOverwrite) {
    if (e.field.class_at(e.before + 1) == '1') {
      // A double-byte character under the cursor becomes the new one and a blank.
      d = 3;
      bytes += ' ';
      marks = "00";
    } else {
      d = 2;
    }
  }
  if (put_typed(e, bytes, marks, d, 1) && e.field.text.size() < e.before + 1) e.cursor_to_end();
}

// A double-byte character from the input method.
void type_double_byte(Editing& e) {
  std::string bytes(e.key);
  std::string_view marks = "12";
  size_t d = 1;
  if (e.mode == kOverwrite) {
    if (e.field.class_at(e.before + 1) == '1') {
      d = 3;
    } else if (e.field.class_at(e.before + 2) == '1') {
      // A single byte followed by a double-byte character: both go, and a blank keeps the text
      // behind them in its columns.
      d = 4;
      bytes += ' ';
      marks = "120";
    } else {
      d = 3;
    }
  }
  if (put_typed(e, bytes, marks, d, 2)) e.cursor_to_end();
}

bool up_down_may_end(const Editing& e) {
  return e.up_down_ends;
}

using LineInputKey = KeyRow<Editing, void>;

constexpr LineInputKey kLineInputKeys[] = {
    {OnSpecial(kKeyRight), nullptr, move_right},
    {OnSpecial(kKeyLeft), nullptr, move_left},
    {OnSpecial(kKeyUp), up_down_may_end, end_editing},
    {OnSpecial(kKeyDown), up_down_may_end, end_editing},
    {OnSpecial(kKeyInsert), nullptr, switch_mode},
    {OnSpecial(kKeyDelete), nullptr, delete_under_cursor},
    {OnByte(kKeyBackspace), nullptr, delete_before_cursor},
    {OnByte(kKeyEscape), nullptr, end_editing},
    {OnByte(kKeyEnter), nullptr, end_editing},
    {OnBytes(0, 255), nullptr, type_single_byte},  // every other byte, control codes too
};

// Acts on the key string and hands back its code as the last key. Only a two-byte string that
// starts with 0 is a special key here: a lone byte 0 is typed like any other.
void act_on_key(Editing& e, int& last_key) {
  if (e.key.size() > 2) return;  // a function key's definition is not typed
  bool special = e.key.size() == 2 && e.key[0] == '\0';
  KeyCode code{special, static_cast<uint8_t>(special ? e.key[1] : e.key[0])};
  last_key = code.code;
  if (e.key.size() == 2 && !special) {
    type_double_byte(e);
  } else if (const LineInputKey* row = FindKeyRow(kLineInputKeys, code, e)) {
    row->act(e);
  }
}

}  // namespace

int LineInput(int column, int row, int width, bool up_down_ends, int colour, std::string& text,
              bool& line_input_active) {
  Editing e;
  e.field = Field{text, byte_class_map(text)};
  e.column = column;
  e.width = width;
  e.up_down_ends = up_down_ends;
  e.cursor_to_end();
  int last_key = 0;
  line_input_active = true;
  show_cursor_for(e.mode);

  while (!e.ended) {
    MoveCursor(row, column);
    if (e.redraw) {
      WriteText(e.field.text);
      WriteSpaces(e.trailing_blanks);
      e.redraw = false;
      FillAttributes(row, column, width, 1, kReverseBit, colour);
    }
    MoveCursor(row, e.cursor);
    std::string key = WaitKey();
    if (key.empty()) {
      // No key can ever come (no keyboard at all): leave as Esc would rather than wait for ever.
      last_key = kKeyEscape;
      break;
    }
    e.key = key;
    e.before = static_cast<size_t>(e.cursor - column);
    e.shown = e.field.text.size();
    e.trailing_blanks = 0;
    act_on_key(e, last_key);
  }

  text = e.field.text;
  line_input_active = false;
  SetCursor(false);
  return last_key;
}

}  // namespace quon
