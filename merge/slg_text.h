// The conventions of SLG text that the merge relies on: file names of the pieces, how numbers are
// read from a line and written back, and which lines are positions.
//
// Fields that the merge rewrites are normally three characters wide. A value that needs more
// digits (a tick of a beat longer than 999 ticks, a timebase of 1000 and above) widens its field
// to the digits it needs, and a field is read as the whole run of digits after its separator, so
// such texts merge without losing digits. Wherever three characters suffice, lines are read and
// written exactly as three-character fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quon {

// "_tmp_", the position as three digits, ".", the track or channel as three digits.
std::string piece_name(int position, int track);
// "_tmp_", the position as three digits, ".___": the piece of the channels beyond the budget.
std::string overflow_piece_name(int position);
// The label shown while a format 0 file is split: "_tmp_", the position, ".???".
std::string format0_label(int position);
// What names every piece of any run in the work directory.
inline constexpr std::string_view kPiecePattern = "_tmp_*.*";

// The leading number of a text: blanks skipped, an optional sign, digits with an optional
// decimal fraction; 0 when the text does not start with one.
double leading_number(std::string_view text);
// To the nearest whole number, halves to the even neighbour, kept inside 32 bits.
int32_t whole_number(double value);

// Number forms; each writes the value's digits without sign. A value needs more digits than the
// form's width only in widened fields, and then keeps all of them.
std::string plain_number(int64_t value);             // the digits
std::string zero_padded(int64_t value, int width);   // "005"
std::string blank_padded(int64_t value, int width);  // "  2", " 480"

// Keyword tests with the ASCII letters of the line taken in any case.
bool contains_keyword(std::string_view line, std::string_view lowered_keyword);
// 0-based index of the first occurrence, npos when there is none.
size_t find_keyword(std::string_view line, std::string_view lowered_keyword);
bool starts_with_keyword(std::string_view line, std::string_view lowered_keyword);

// The line without its leading blanks.
std::string_view without_leading_blanks(std::string_view line);

// What the merge looks at in a line, found in one pass: the separators (double-byte characters
// stepped over) and the leading number.
struct LineShape {
  int separators = 0;
  size_t first = 0;  // 0-based indices of the first three separators, valid up to `separators`
  size_t second = 0;
  size_t third = 0;
  double leading = 0;
  bool is_position() const { return separators > 1 && leading > 0; }
};
// `wanted`: how many separators matter; the count stops there (2 tells a position line).
LineShape shape_of(std::string_view line, int wanted = 3);

// At least two separators "|" (stepping over double-byte characters) and a leading number above 0.
bool is_position_line(std::string_view line);

// A number field of a position line: 0-based [begin, end). `begin` is just after a separator;
// the field is three characters, or the run of the number there when that is longer.
struct NumberField {
  size_t begin = 0;
  size_t end = 0;
};
NumberField field_after(std::string_view line, size_t separator_index);
// The same from `begin` with a window of `width` characters.
NumberField number_field(std::string_view line, size_t begin, size_t width);
// The length's beats: the three characters before the separator, or the run of digits before it
// when that is longer.
NumberField field_before(std::string_view line, size_t separator_index);
inline double field_value(std::string_view line, NumberField field) {
  return leading_number(line.substr(field.begin, field.end - field.begin));
}

// 0-based index of the k-th separator (k >= 1), npos when the line holds fewer than k.
size_t separator_index(std::string_view line, int k);
// The number of separators in the line.
int separator_count(std::string_view line);

// The channel of a channel mark: the first ":" at byte 4 or later, the two characters before it
// read as a number from 1 to 16; 0 when the line carries none.
int channel_mark(std::string_view line);

// The track number of a track header line ("@MTrk 3", leading blanks removed): the number after
// the keyword, 0 when there is none.
int track_header_number(std::string_view trimmed_line);

// The measure, beat and tick of a position line (each rounded to a whole number) and the index
// just past its tick field; false when the line is no position line. The common form
// ("12|3|045 ...") is read in a quick pass.
bool position_fields(std::string_view line, int64_t (&fields)[3], size_t& after);

// The data of a @BEAT line, as they follow the keyword: "n/d", and the MIDI clocks per click and
// 32nd notes per quarter when two more numbers follow.
struct MeterData {
  int64_t numerator = 4;
  int64_t denominator = 4;
  int clocks = 24;
  int notes = 8;
};
// False when the data do not start with "n/d".
bool read_meter(std::string_view data, MeterData& meter);

// Whether `text` begins with the keyword as a whole word (a blank or the end after it), the
// ASCII letters in any case: "@CH 2" is "@ch", "@CHPREFIX 2" is not.
bool starts_with_word(std::string_view text, std::string_view lowered_keyword);

// A key as SLG writes it: a name from C-1 (0) to G9 (127), "#" or "b" after the letter, middle C
// being C4; or its number. False for anything else.
bool key_number(std::string_view word, int& key);
// The name of a key 0 to 127 ("C#4").
std::string key_name(int key);

// Bytes as one quoted SLG text ("..."), each byte that is not printable ASCII, and the bytes
// that would mislead a reader of the line (: | @ " \), written as \xHH.
std::string quoted_text(std::string_view bytes);
// The bytes of the data items of an event (quoted texts and hex bytes, as they follow the keyword
// on its line, or a continuation line with its "+"); what is neither is passed over.
std::string data_bytes(std::string_view items);

}  // namespace quon
