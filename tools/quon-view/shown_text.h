// Texts of a file as the grid shows them. The grid holds Shift-JIS, and the terminal shows that in
// its own encoding; a text that is UTF-8 (an SLG text written with slgc --encoding utf-8, a name
// from a newer sequencer) becomes Shift-JIS first, so that it reads as it was meant.
#pragma once

#include <string>
#include <string_view>

namespace quon {

enum class TextCoding { kShiftJis, kUtf8 };

// Whether bytes fed in pieces are well-formed UTF-8 (a character may be cut between two pieces),
// and whether any character is beyond ASCII.
class Utf8Check {
 public:
  void feed(std::string_view bytes);
  bool valid() const { return valid_ && needed_ == 0; }
  bool beyond_ascii() const { return beyond_ascii_; }
  // UTF-8 when well-formed with a character beyond ASCII; otherwise Shift-JIS, the custom of
  // MIDI files and SLG texts (a Shift-JIS text with kana or kanji is practically never
  // well-formed UTF-8).
  TextCoding coding() const {
    return valid() && beyond_ascii_ ? TextCoding::kUtf8 : TextCoding::kShiftJis;
  }

 private:
  bool valid_ = true;
  bool beyond_ascii_ = false;
  int needed_ = 0;                          // continuation bytes still to come
  uint8_t lowest_ = 0x80, highest_ = 0xBF;  // the range of the next continuation byte
};

// The coding of a whole text, as Utf8Check tells it.
TextCoding coding_of(std::string_view bytes);

// The text in Shift-JIS; a UTF-8 character that Shift-JIS lacks becomes "?".
std::string in_shift_jis(std::string_view bytes, TextCoding coding);

// A name for one line: control bytes become blanks.
std::string one_line(std::string_view sjis);

// A text from outside in either coding (a file's or a track's name, a marker, a message that may
// name host files) for one row of the grid: in Shift-JIS, control bytes as blanks.
std::string one_line_of(std::string_view text);

// Exactly `width` cells of a Shift-JIS text from its cell `skip` on: cut where the width ends,
// filled with blanks, and a double-byte character cut by either edge shown as a blank.
std::string fitted_cells(std::string_view sjis, int width, int skip = 0);

}  // namespace quon
