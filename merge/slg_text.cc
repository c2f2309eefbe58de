/*
 * Reads and writes the small parts of SLG text lines: positions, number fields, keywords, channel
 * marks, key names, data bytes and meters. Number reading rests on leading_number_to, and
 * whole_number brings its double into the int32 range. shape_of finds the separators of a line,
 * and the field functions turn such an index into a range of characters. The functions keep no
 * state of their own, and a returned view or index refers to the line passed in, which must
 * outlive it.
 */
#include "merge/slg_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/find_char.h"
#include "base/sjis.h"

namespace quon {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

char lowered(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The sign is dropped, so -5 gives "5". Subtracting from 0 as unsigned also handles the lowest
// int64_t, whose negation would overflow.
std::string digits_of(int64_t value) {
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return std::to_string(magnitude);
}

// One past the number that starts at `begin` (blanks, sign, digits, fraction), or `begin` when
// there is none.
size_t number_run_end(std::string_view text, size_t begin) {
  size_t i = begin;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits_from = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  if (i < text.size() && text[i] == '.') {
    size_t fraction = i + 1;
    while (fraction < text.size() && is_digit(text[fraction])) ++fraction;
    // A dot belongs to the number when a digit stands on at least one side of it: "5." and ".5"
    // are taken whole, a lone "." is not.
    if (fraction > i + 1 || i > digits_from) i = fraction;
  }
  // Blanks or a sign without a number after them count for nothing, hence `begin` and not `i`.
  return i > digits_from ? i : begin;
}

// The leading number of `text` (as leading_number); `end` gets the index just after what it took
// in (blanks, sign, digits, fraction), which holds neither a separator nor a double-byte
// character.
double leading_number_to(std::string_view text, size_t& end) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Up to 15 digits are gathered as an integer, which a double holds exactly as the digit by
  // digit sums would be; longer runs go on in double as before.
  int64_t whole = 0;
  const size_t digits_from = i;
  while (i < text.size() && i - digits_from < 15 && is_digit(text[i])) {
    whole = whole * 10 + (text[i++] - '0');
  }
  double value = static_cast<double>(whole);
  bool any = i > digits_from;
  while (i < text.size() && is_digit(text[i])) {
    value = value * 10 + (text[i++] - '0');
    any = true;
  }
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && is_digit(text[i]); ++i, scale /= 10) {
      value += (text[i] - '0') * scale;
      any = true;
    }
  }
  // Set even when no digit was found, so a scan can go on behind the blanks, sign or dot that were
  // passed.
  end = i;
  if (!any) return 0;
  return negative ? -value : value;
}

// The common form of a position, "12|3|045" of plain digits and a blank after it, read without
// the general number reading that every other form takes; false when the line is not of it.
// `after` gets the index just past the tick.
bool plain_position(std::string_view line, int64_t (&fields)[3], size_t& after) {
  // At most ten digits are read per field, which an int64_t holds with ease. An eleventh is not
  // the separator or blank expected next, so the line is refused and left to the general reading.
  size_t i = 0;
  for (int f = 0; f < 3; ++f) {
    const size_t start = i;
    int64_t value = 0;
    while (i < line.size() && i - start < 10 && line[i] >= '0' && line[i] <= '9') {
      value = value * 10 + (line[i++] - '0');
    }
    if (i == start) return false;
    fields[f] = value;
    if (f < 2) {
      if (i >= line.size() || line[i] != '|') return false;
      ++i;
    }
  }
  if (i < line.size() && line[i] != ' ' && line[i] != '\t') return false;
  after = i;
  // A measure of 0 is refused after `fields` and `after` have been filled, so they mean nothing
  // when this returns false.
  return fields[0] > 0;
}

}  // namespace

// piece_name(7, 3) is "_tmp_007.003". Three digits are a minimum: position 1000 gives
// "_tmp_1000.003".
std::string piece_name(int position, int track) {
  return "_tmp_" + zero_padded(position, 3) + "." + zero_padded(track, 3);
}

std::string overflow_piece_name(int position) {
  return "_tmp_" + zero_padded(position, 3) + ".___";
}

std::string format0_label(int position) {
  return "_tmp_" + zero_padded(position, 3) + ".???";
}

double leading_number(std::string_view text) {
  size_t end = 0;
  return leading_number_to(text, end);
}

int32_t whole_number(double value) {
  // Most values are whole already (a field's digits).
  if (value > -2147483648.0 && value < 2147483647.0) {
    const int32_t whole = static_cast<int32_t>(value);
    if (static_cast<double>(whole) == value) return whole;
  }
  if (!(value == value)) return 0;  // not a number
  // Under the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes
  // 4.
  double rounded = std::nearbyint(value);
  // Values beyond the range stop at its ends; this has to come before the final cast.
  if (rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (rounded <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

std::string plain_number(int64_t value) {
  return digits_of(value);
}

// `width` is a minimum and the sign is lost: 7 at width 3 gives "007", 1234 gives "1234".
std::string zero_padded(int64_t value, int width) {
  std::string digits = digits_of(value);
  if (digits.size() < static_cast<size_t>(width)) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string blank_padded(int64_t value, int width) {
  std::string digits = digits_of(value);
  if (digits.size() < static_cast<size_t>(width)) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

// Only the line is lowered, so a keyword passed with a capital letter never matches.
bool starts_with_keyword(std::string_view line, std::string_view lowered_keyword) {
  if (line.size() < lowered_keyword.size()) return false;
  for (size_t i = 0; i < lowered_keyword.size(); ++i) {
    if (lowered(line[i]) != lowered_keyword[i]) return false;
  }
  return true;
}

size_t find_keyword(std::string_view line, std::string_view lowered_keyword) {
  if (lowered_keyword.empty()) return 0;
  // Keywords start with "@", which has no other case.
  const char first = lowered_keyword[0];
  // This search for the first byte heeds case: a keyword that began with a letter would be missed
  // wherever the line has it as a capital.
  for (size_t at = line.find(first); at != std::string_view::npos; at = line.find(first, at + 1)) {
    if (starts_with_keyword(line.substr(at), lowered_keyword)) return at;
  }
  return std::string_view::npos;
}

bool contains_keyword(std::string_view line, std::string_view lowered_keyword) {
  return find_keyword(line, lowered_keyword) != std::string_view::npos;
}

// Takes off spaces but not tabs; a line of nothing but spaces becomes empty.
std::string_view without_leading_blanks(std::string_view line) {
  if (line.empty() || line.front() != ' ') return line;  // most lines
  size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

int separator_count(std::string_view line) {
  return FindChar(line, '|', 0);
}

size_t separator_index(std::string_view line, int k) {
  // FindChar answers the last separator when there are fewer than k: count first.
  if (k < 1 || separator_count(line) < k) return std::string_view::npos;
  // FindChar counts positions from 1, the callers' indexes from 0.
  return static_cast<size_t>(FindChar(line, '|', k) - 1);
}

// Stops once `wanted` separators are found, so `separators` is a count up to that limit and later
// slots keep their defaults. For "12|3|045" and 2 wanted, leading is 12, first is 2 and second is
// 4.
LineShape shape_of(std::string_view line, int wanted) {
  LineShape shape;
  const size_t size = line.size();
  const char* text = line.data();
  size_t i = 0;
  // Most lines start "12|3|": a measure and a beat of plain digits, each with its separator.
  // They are read here as leading_number_to and the scan below would read them.
  const size_t measure_limit = std::min<size_t>(size, 9);
  uint32_t measure = 0;
  // The unsigned subtraction turns bytes below '0' into large values, so one comparison rules out
  // both sides of the digit range.
  for (unsigned digit; i < measure_limit && (digit = static_cast<uint8_t>(text[i]) - 48u) <= 9;
       ++i) {
    measure = measure * 10 + digit;
  }
  if (i > 0 && i < size && text[i] == '|') {
    shape.leading = static_cast<double>(measure);
    shape.first = i;
    shape.separators = 1;
    if (wanted <= 1) return shape;
    // Digits can be neither separators nor lead bytes, so skipping them loses nothing. In "12|
    // 3|045" the run is empty and the scan below finds the second separator from the blank on.
    size_t beat_end = i + 1;
    while (beat_end < size && is_digit(text[beat_end])) ++beat_end;
    i = beat_end;  // the scan goes on from the first byte not taken
    if (beat_end < size && text[beat_end] == '|') {
      shape.second = beat_end;
      shape.separators = 2;
      if (wanted <= 2) return shape;
      ++i;
    }
  } else {
    // The leading number first: the separators can only come after it.
    i = 0;
    shape.leading = leading_number_to(line, i);
  }
  for (; i < size; ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    // The second byte of a Shift-JIS character can have the value of '|', so it must be passed
    // over and not taken for a separator.
    if (is_wide_lead_byte(c)) {
      ++i;  // a lead byte and the byte after it are one character
    } else if (c == '|') {
      // From the fourth separator on they are counted but their places are not kept.
      size_t* slot = shape.separators == 0   ? &shape.first
                     : shape.separators == 1 ? &shape.second
                     : shape.separators == 2 ? &shape.third
                                             : nullptr;
      if (slot != nullptr) *slot = i;
      if (++shape.separators >= wanted) break;
    }
  }
  return shape;
}

bool is_position_line(std::string_view line) {
  return shape_of(line).is_position();
}

NumberField number_field(std::string_view line, size_t begin, size_t width) {
  NumberField field;
  field.begin = std::min(begin, line.size());
  size_t window = std::min(line.size(), field.begin + width);
  // The field is `width` characters wide, or longer when the number runs on: in "1|1|12345" the
  // field after index 3 ends at 9 and not at 7, so no digit is cut off.
  field.end = std::max(window, number_run_end(line, field.begin));
  return field;
}

NumberField field_after(std::string_view line, size_t separator) {
  return number_field(line, separator + 1, 3);
}

// The counterpart to the left: three characters before the separator, or the whole run of digits
// when that is longer. In "   1000|" the field starts at 3 instead of 4.
NumberField field_before(std::string_view line, size_t separator) {
  NumberField field;
  field.end = std::min(separator, line.size());
  size_t begin = field.end;
  while (begin > 0 && is_digit(line[begin - 1])) --begin;
  size_t window = field.end >= 3 ? field.end - 3 : 0;
  field.begin = std::min(window, begin);
  return field;
}

// Reads the two characters before the first colon: in "1|1|000 01:NOTE" the colon is at 10, and
// "01" gives channel 1. The answer 0 means the line has no channel from 1 to 16.
int channel_mark(std::string_view line) {
  size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon < 3) return 0;
  int channel = whole_number(leading_number(line.substr(colon - 2, 2)));
  return channel >= 1 && channel <= 16 ? channel : 0;
}

int track_header_number(std::string_view trimmed_line) {
  if (trimmed_line.size() < 5) return 0;
  // Index 4 is the last letter of "@MTrk", used as if it were a separator, so the field starts
  // right behind the word: "@MTrk 12" gives 12. The word itself is not checked here, which is up
  // to the caller.
  NumberField field = field_after(trimmed_line, 4);
  return whole_number(field_value(trimmed_line, field));
}

// The keyword must end at a blank, a tab or the end of the text: "@end" matches "@END" but not
// "@ENDING".
bool starts_with_word(std::string_view text, std::string_view lowered_keyword) {
  return starts_with_keyword(text, lowered_keyword) &&
         (text.size() == lowered_keyword.size() || text[lowered_keyword.size()] == ' ' ||
          text[lowered_keyword.size()] == '\t');
}

namespace {

constexpr const char* kKeyNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                       "F#", "G",  "G#", "A",  "A#", "B"};
// Semitones above C of the letters A to G.
constexpr int kLetterSemitones[7] = {9, 11, 0, 2, 4, 5, 7};

}  // namespace

// Accepts a plain number such as "60" or a name such as "C4", "f#3" or "Bb-1". `key` is written
// just on success, so a caller's value survives a refused word.
bool key_number(std::string_view word, int& key) {
  if (word.empty()) return false;
  int value = 0;
  if (is_digit(word[0])) {
    if (word.size() > 3) return false;
    for (char c : word) {
      if (!is_digit(c)) return false;
      value = value * 10 + (c - '0');
    }
  } else {
    const int letter = lowered(word[0]) - 'a';
    if (letter < 0 || letter > 6) return false;
    int semitone = kLetterSemitones[letter];
    size_t i = 1;
    if (i < word.size() && word[i] == '#') {
      ++semitone;
      ++i;
    } else if (i < word.size() && lowered(word[i]) == 'b') {
      --semitone;
      ++i;
    }
    const bool negative = i < word.size() && word[i] == '-';
    if (negative) ++i;
    // Exactly one digit must be left and it must end the word, so "C10" and "C4x" are refused.
    if (i + 1 != word.size() || !is_digit(word[i])) return false;
    int octave = word[i] - '0';
    if (negative) {
      // The one octave below zero is -1.
      if (octave != 1) return false;
      octave = -1;
    }
    // C4 gives (4 + 1) * 12 + 0 = 60.
    value = (octave + 1) * 12 + semitone;
  }
  // Names can step over the ends: Cb-1 comes to -1 and G#9 to 128, while G9 is 127 and still
  // valid.
  if (value < 0 || value > 127) return false;
  key = value;
  return true;
}

// Writes sharps and no flats, in a form key_number reads back to the same key: 0 is "C-1", 61 is
// "C#4". Keys out of range are moved to the nearest end first.
std::string key_name(int key) {
  key = std::clamp(key, 0, 127);
  const int octave = key / 12 - 1;
  return std::string(kKeyNames[key % 12]) + (octave < 0 ? "-1" : std::to_string(octave));
}

std::string quoted_text(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    // The separator, the colon and "@" are escaped because other functions here search whole lines
    // for them, and a bare one inside the quotes would be taken for structure. "A|B" is written as
    // "A\x7CB", which data_bytes turns back.
    if (b < 0x20 || b >= 0x7F || c == ':' || c == '|' || c == '@' || c == '"' || c == '\\') {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Joins hex pairs and quoted strings in the order they stand: 41 "B" 43 gives the bytes of "ABC".
std::string data_bytes(std::string_view items) {
  std::string bytes;
  auto hex = [](char c) {
    if (is_digit(c)) return c - '0';
    const char l = lowered(c);
    return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
  };
  size_t i = 0;
  while (i < items.size()) {
    const char c = items[i];
    if (c == '"') {
      for (++i; i < items.size() && items[i] != '"'; ++i) {
        const auto b = static_cast<uint8_t>(items[i]);
        const auto next = i + 1 < items.size() ? static_cast<uint8_t>(items[i + 1]) : 0;
        // Tested before the backslash, since the second byte of a double-byte character can have
        // the backslash's value and must not start an escape.
        if (is_text_lead_byte(b) &&
            ((next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC))) {
          bytes += items.substr(i, 2);  // a double-byte character, whatever its second byte
          ++i;
        } else if (items[i] != '\\' || i + 1 >= items.size()) {
          bytes += items[i];
        } else if (items[i + 1] == 'x' && i + 3 < items.size() && hex(items[i + 2]) >= 0 &&
                   hex(items[i + 3]) >= 0) {
          bytes += static_cast<char>(hex(items[i + 2]) * 16 + hex(items[i + 3]));
          // Together with the loop's own step this passes the four characters of the escape.
          i += 3;
        } else {
          bytes += items[++i];  // \\ and \"
        }
      }
      // For a string that is never closed this goes one past the end, which the outer loop's
      // condition takes as finished.
      ++i;  // the closing quote
    } else if (i + 1 < items.size() && hex(c) >= 0 && hex(items[i + 1]) >= 0) {
      bytes += static_cast<char>(hex(c) * 16 + hex(items[i + 1]));
      i += 2;
    } else {
      ++i;  // blanks, the "+" of a continuation line
    }
  }
  return bytes;
}

// Tries the plain form first and falls back to the general reading, which also takes blanks inside
// the fields. After a false return `fields` and `after` may hold remains of the first attempt.
bool position_fields(std::string_view line, int64_t (&fields)[3], size_t& after) {
  if (plain_position(line, fields, after)) return true;
  const LineShape shape = shape_of(line, 2);
  if (!shape.is_position()) return false;
  // Valid only because is_position() was checked before; without it `second` need not be an index
  // into the line.
  const NumberField tick = field_after(line, shape.second);
  fields[0] = whole_number(shape.leading);
  fields[1] = whole_number(leading_number(line.substr(shape.first + 1)));
  fields[2] = whole_number(field_value(line, tick));
  after = std::min(tick.end, line.size());
  return true;
}

// Reads "3/4", optionally followed by two more numbers. A false return can come after the
// numerator has been written, so `meter` is to be used on success only.
bool read_meter(std::string_view data, MeterData& meter) {
  auto number = [&](int64_t& value, int64_t most) {
    data = without_leading_blanks(data);
    size_t i = 0;
    value = 0;
    // Ends as soon as the value passes `most`, so a long run of digits cannot overflow the
    // int64_t; the number then counts as unreadable.
    while (i < data.size() && is_digit(data[i]) && value <= most)
      value = value * 10 + (data[i++] - '0');
    const bool any = i > 0 && value <= most;
    data.remove_prefix(i);
    return any;
  };
  constexpr int64_t kMost = int64_t{1} << 32;
  if (!number(meter.numerator, kMost) || data.empty() || data.front() != '/') return false;
  data.remove_prefix(1);
  // number() would skip blanks, so the digit is asked for first: "3/ 4" is refused.
  if (data.empty() || !is_digit(data.front()) || !number(meter.denominator, kMost)) return false;
  if (!data.empty() && data.front() != ' ' && data.front() != '\t') return false;
  meter.clocks = 24;
  meter.notes = 8;
  int64_t clocks = 0;
  int64_t notes = 0;
  // Both numbers must be readable and at most 255, or both defaults stay: "6/8 36 8" gives 36 and
  // 8, "6/8 36" gives 24 and 8.
  if (number(clocks, 255) && number(notes, 255)) {
    meter.clocks = static_cast<int>(clocks);
    meter.notes = static_cast<int>(notes);
  }
  return true;
}

}  // namespace quon
