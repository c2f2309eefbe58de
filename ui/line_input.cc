#include "ui/line_input.h"

#include <string_view>

#include "base/sjis.h"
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

}  // namespace

int LineInput(int column, int row, int width, bool up_down_ends, int colour, std::string& text,
              bool& line_input_active) {
  Field field{text, byte_class_map(text)};
  int cursor = column + static_cast<int>(field.text.size());
  Mode mode = kInsert;
  bool redraw = true;
  int trailing_blanks = 0;
  int last_key = 0;
  line_input_active = true;
  show_cursor_for(mode);

  for (bool editing = true; editing;) {
    MoveCursor(row, column);
    if (redraw) {
      WriteText(field.text);
      WriteSpaces(trailing_blanks);
      redraw = false;
      FillAttributes(row, column, width, 1, kReverseBit, colour);
    }
    MoveCursor(row, cursor);
    std::string key = WaitKey();
    size_t p = static_cast<size_t>(cursor - column);  // text bytes before the cursor
    const size_t shown = field.text.size();           // what the screen shows now
    trailing_blanks = 0;

    if (key.empty()) {
      // No key can ever come (no keyboard at all): leave as Esc would rather than wait for ever.
      last_key = kLineInputEscape;
      break;
    }
    const uint8_t first = static_cast<uint8_t>(key[0]);
    if (key.size() == 2 && first == 0) {
      last_key = static_cast<uint8_t>(key[1]);
      switch (last_key) {
        case kKeyRight:
          if (field.text.size() > p) {
            if (ShiftHeld()) {
              cursor = column + static_cast<int>(field.text.size());
            } else {
              cursor += field.class_at(p + 1) == '0' ? 1 : 2;
            }
          }
          break;
        case kKeyLeft:
          if (p > 0) {
            if (ShiftHeld()) {
              cursor = column;
            } else {
              cursor -= field.class_at(p) == '0' ? 1 : 2;
            }
          }
          break;
        case kKeyUp:
        case kKeyDown:
          if (up_down_ends) editing = false;
          break;
        case kKeyInsert:
          mode = mode == kInsert ? kOverwrite : kInsert;
          show_cursor_for(mode);
          break;
        case kKeyDelete:
          if (!field.text.empty() && field.text.size() > p) {
            size_t d = field.class_at(p + 1) == '1' ? 3 : 2;
            field.splice(p, "", "", d);
            trailing_blanks = static_cast<int>(d);  // wipes what the shorter text no longer covers
            redraw = true;
          }
          break;
        default:
          break;
      }
    } else if (key.size() == 2) {
      // A double-byte character from the input method.
      last_key = first;
      std::string_view marks = "12";
      std::string_view filler;
      size_t d = 1;
      if (mode == kOverwrite) {
        if (field.class_at(p + 1) == '1') {
          d = 3;
        } else if (field.class_at(p + 2) == '1') {
          // A single byte followed by a double-byte character: both go, and a blank keeps the
          // text behind them in its columns.
          d = 4;
          filler = " ";
          marks = "120";
        } else {
          d = 3;
        }
      }
      field.splice(p, std::string(key) + std::string(filler), marks, d);
      cursor += 2;
      redraw = true;
      if (field.cut_to(static_cast<size_t>(width))) {
        cursor = column + static_cast<int>(field.text.size());
        trailing_blanks = blanks_after_cut(shown, field.text.size());
      }
    } else if (key.size() == 1) {
      last_key = first;
      if (first == 8) {
        if (!field.text.empty() && p > 0) {
          size_t d = field.class_at(p) == '2' ? 2 : 1;
          field.splice(p - d, "", "", d + 1);
          cursor -= static_cast<int>(d);
          trailing_blanks = static_cast<int>(1 + d);
          redraw = true;
        }
      } else if (first == kLineInputEscape || first == kLineInputEnter) {
        editing = false;
      } else {
        // Every other byte, control codes included, is typed into the text.
        std::string_view marks = "0";
        std::string_view filler;
        size_t d = 1;
        if (mode == kOverwrite) {
          if (field.class_at(p + 1) == '1') {
            // A double-byte character under the cursor becomes the new one and a blank.
            d = 3;
            filler = " ";
            marks = "00";
          } else {
            d = 2;
          }
        }
        field.splice(p, key + std::string(filler), marks, d);
        cursor += 1;
        redraw = true;
        if (field.cut_to(static_cast<size_t>(width))) {
          if (field.text.size() < p + 1) cursor = column + static_cast<int>(field.text.size());
          trailing_blanks = blanks_after_cut(shown, field.text.size());
        }
      }
    }
    // Longer key strings (a function key's definition) are not typed.
  }

  text = field.text;
  line_input_active = false;
  SetCursor(false);
  return last_key;
}

}  // namespace quon
