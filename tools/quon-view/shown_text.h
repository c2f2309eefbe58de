// Texts of a file as the grid shows them. The grid holds Shift-JIS, which the terminal shows in its
// own encoding, and beside it Unicode cells for the characters that Shift-JIS lacks (ui/screen.h).
// The names and texts of files come in any of three codings: UTF-8 (an SLG text written with
// slgc --encoding utf-8, a name from a newer program), Shift-JIS (the custom of MIDI files and
// SLG texts), Latin-1 (a name from a European program). Each is told from its bytes, unless a
// coding is chosen for all.
//
// A grid text is Shift-JIS, in which a character that Shift-JIS lacks stands as kUnicodeMark and
// the two bytes of its code: one cell, which put_cells writes as a Unicode cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sjis.h"

namespace quon {

enum class TextCoding { kShiftJis, kUtf8, kLatin1 };

// What the user chose: each text's own coding as its bytes tell it, or one for all.
enum class CodingChoice { kAuto, kUtf8, kShiftJis, kLatin1 };

// The choice a word names ("auto", "utf-8", "shift-jis", "latin-1", in any letter case); false
// for any other word.
bool coding_choice_of(std::string_view word, CodingChoice& choice);

constexpr char kUnicodeMark = '\xFF';  // never a byte of a Shift-JIS character

// Whether bytes fed in stretches are well-formed UTF-8 (a character may be cut between two
// stretches), and whether any character is beyond ASCII.
class Utf8Check {
 public:
  void feed(std::string_view bytes);
  bool valid() const { return valid_ && needed_ == 0; }
  bool beyond_ascii() const { return beyond_ascii_; }

 private:
  bool valid_ = true;
  bool beyond_ascii_ = false;
  int needed_ = 0;                          // continuation bytes still to come
  uint8_t lowest_ = 0x80, highest_ = 0xBF;  // the range of the next continuation byte
};

// The coding of bytes fed in stretches, as coding_of tells it.
class CodingCheck {
 public:
  void feed(std::string_view bytes);
  TextCoding coding() const;

 private:
  Utf8Check utf8_;
  // Shift-JIS text: every byte a character or half of a double-byte one that has a character
  // (not the user-defined area), no lead byte left at the end.
  bool shift_jis_ = true;
  uint8_t lead_ = 0;
  // Read as Latin-1, the bytes beyond ASCII are letters in words: runs of one or two accented
  // letters that touch an ASCII letter ("Spår", "Müller", "Ça"), as a European name has them; a
  // Shift-JIS name has runs of kana or kanji, or symbols that are no letters of Latin-1.
  bool latin1_words_ = true;
  int run_ = 0;                // accented letters in the run going on
  bool run_touches_ = false;   // an ASCII letter before it
  bool after_letter_ = false;  // the byte before was an ASCII letter
};

// UTF-8 where the bytes are well-formed UTF-8 with a character beyond ASCII; else Shift-JIS where
// they are Shift-JIS text that does not read better as Latin-1 words; else Latin-1 (whose every
// byte is a character). `Sp\xE5r 1` is Latin-1 (å between letters, which Shift-JIS would read
// as one kanji swallowing the r), `\x83\x73\x83\x41\x83\x6D` Shift-JIS (ピアノ).
TextCoding coding_of(std::string_view bytes);

// The coding the choice gives to these bytes.
TextCoding chosen_coding(CodingChoice choice, std::string_view bytes);

// The bytes as a grid text. A UTF-8 character that Shift-JIS has becomes its Shift-JIS code but
// for the letters and signs of the European scripts (U+0080 to U+24FF), which a Unicode terminal
// shows one column wide and so become Unicode cells, as does any other character Shift-JIS lacks
// (a character beyond U+FFFF, or bytes that are no UTF-8, become "?"). Latin-1's letters and
// signs become Unicode cells, its control codes blanks. Shift-JIS stays as it is.
std::string grid_text_of(std::string_view bytes, TextCoding coding);

// A grid text for one line: control bytes become blanks.
std::string one_line(std::string_view grid_text);

// A text from outside (a file's or a track's name, a marker, a message that may name host files)
// for one row of the grid: in the coding chosen or found, control bytes as blanks.
std::string one_line_of(std::string_view text, CodingChoice choice = CodingChoice::kAuto);

// The cells a grid text takes.
size_t cell_count(std::string_view grid_text);

// Exactly `width` cells of a grid text from its cell `skip` on: cut where the width ends, filled
// with blanks, and a double-byte character cut by either edge shown as a blank.
std::string fitted_cells(std::string_view grid_text, int width, int skip = 0);

// The bytes that the character at text[i] of a grid text takes: a double-byte character two, a
// Unicode cell three, any other one.
inline size_t grid_character_length(std::string_view grid_text, size_t i) {
  uint8_t b = static_cast<uint8_t>(grid_text[i]);
  if (b == static_cast<uint8_t>(kUnicodeMark) && i + 2 < grid_text.size()) return 3;
  return is_text_lead_byte(b) && i + 1 < grid_text.size() ? 2 : 1;
}

}  // namespace quon
