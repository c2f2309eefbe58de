/*
 * Converts key numbers, tempos and key signatures to text and back. The append functions add to
 * the end of a string the caller owns, and the parse functions must match the whole text and set
 * their result only when they return true. Tempo writing and reading share one rounding helper, so
 * the writer can test a candidate text by doing the reader's arithmetic on it. Key signatures are
 * read by comparing with the names the lookup gives, so both directions rest on the same tables.
 */
#include "libs/slg/value_names.h"

#include <cctype>

namespace slg {
namespace {

const char* const kKeyNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Semitones above C of the letters A to G.
const int kLetterSemitones[7] = {9, 11, 0, 2, 4, 5, 7};

// Indexed by sharps + 7, from seven flats to seven sharps, each step a fifth up; index 7 is the
// signature without accidentals.
const char* const kMajorTonics[15] = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                      "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
const char* const kMinorTonics[15] = {"Ab", "Eb", "Bb", "F",  "C",  "G",  "D", "A",
                                      "E",  "B",  "F#", "C#", "G#", "D#", "A#"};

constexpr int64_t kMicrosecondsPerMinute = 60000000;

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter because tolower is undefined for negative char values, which bytes from
    // 0x80 up can be.
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

void append_digits(uint64_t value, std::string* out) {
  // Digits come out lowest first and are then copied in reverse; a 64-bit value needs at most 20,
  // and zero still gives one.
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) out->push_back(digits[--n]);
}

// round(numerator / denominator) for positive values, halves up.
int64_t rounded_quotient(int64_t numerator, int64_t denominator) {
  // Adding half the denominator before dividing rounds halves up, doubled to stay in integers: 7 /
  // 2 becomes (14 + 2) / 4 = 4.
  return (2 * numerator + denominator) / (2 * denominator);
}

// Plain ASCII tests rather than <cctype>: these run for every note line, and the C locale's
// answers are these anyway.
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

void append_key_name(int key, std::string* out) {
  out->append(kKeyNames[key % 12]);
  // Key 60 gives 60 / 12 - 1 = 4. Keys must be 0 to 127, which keeps the octave within -1 to 9 and
  // so to one digit.
  int octave = key / 12 - 1;
  if (octave < 0) {
    out->append("-1");
  } else {
    out->push_back(static_cast<char>('0' + octave));
  }
}

bool parse_key(std::string_view text, int* key) {
  if (text.empty()) return false;
  if (is_digit(text[0])) {
    if (text.size() > 3) return false;
    int value = 0;
    for (char c : text) {
      if (!is_digit(c)) return false;
      value = value * 10 + (c - '0');
    }
    if (value > 127) return false;
    *key = value;
    return true;
  }
  char first = text[0];
  // Anything but a letter from A to G, in either case, falls outside 0 to 6.
  int letter = (first >= 'a' && first <= 'z' ? first - 32 : first) - 'A';
  if (letter < 0 || letter > 6) return false;
  int semitone = kLetterSemitones[letter];
  size_t i = 1;
  if (i < text.size() && text[i] == '#') {
    ++semitone;
    ++i;
  } else if (i < text.size() && (text[i] == 'b' || text[i] == 'B')) {
    --semitone;
    ++i;
  }
  bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  // Exactly one character must be left; the length test comes first, so "C" or "C-" is refused
  // before text[i] is read.
  if (i + 1 != text.size() || !is_digit(text[i])) return false;
  int octave = text[i] - '0';
  if (negative) {
    if (octave != 1) return false;
    octave = -1;
  }
  // The octave belongs to the letter, so an accidental may cross it: Cb4 is 5 * 12 - 1 = 59 and
  // B#3 is 4 * 12 + 12 = 60.
  int value = (octave + 1) * 12 + semitone;
  if (value < 0 || value > 127) return false;
  *key = value;
  return true;
}

void append_bpm(uint32_t microseconds, std::string* out) {
  // With k decimals the text is N / 10^k; take the nearest such N and keep the first k for which
  // it reads back exactly. Nine decimals always suffice below 2^24 microseconds.
  int64_t scale = 1;
  for (int decimals = 0; decimals <= 9; ++decimals, scale *= 10) {
    int64_t n = rounded_quotient(kMicrosecondsPerMinute * scale, microseconds);
    // For 500001, up to three decimals read back as 500000; with four, n is 1199998, which gives
    // 500000.83 and rounds to 500001. Testing n for zero first keeps it from being a divisor.
    if (n == 0 || rounded_quotient(kMicrosecondsPerMinute * scale, n) != microseconds) continue;
    std::string digits;
    append_digits(static_cast<uint64_t>(n), &digits);
    if (decimals == 0) {
      out->append(digits);
      return;
    }
    if (digits.size() <= static_cast<size_t>(decimals)) {
      // Pads so that one digit stands before the point: n = 5 with two decimals becomes "005",
      // then "0.05".
      digits.insert(0, decimals + 1 - digits.size(), '0');
    }
    out->append(digits, 0, digits.size() - decimals);
    out->push_back('.');
    out->append(digits, digits.size() - decimals, std::string::npos);
    return;
  }
  append_digits(microseconds, out);  // not reached for valid tempos
}

bool parse_bpm(std::string_view text, uint32_t* microseconds) {
  int64_t value = 0;
  int64_t scale = 1;
  size_t i = 0;
  size_t integer_digits = 0;
  while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) {
    // Nine digits on each side keep value below 10^18, so the doubled sums in rounded_quotient fit
    // in 64 bits.
    if (++integer_digits > 9) return false;
    value = value * 10 + (text[i++] - '0');
  }
  size_t fraction_digits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) {
      if (++fraction_digits > 9) return false;
      value = value * 10 + (text[i++] - '0');
      scale *= 10;
    }
  }
  if (i != text.size() || integer_digits + fraction_digits == 0 || value == 0) return false;
  // value / scale beats per minute: 60e6 * scale / value microseconds.
  int64_t result = rounded_quotient(kMicrosecondsPerMinute * scale, value);
  if (result < 1 || result > 0xFFFFFF) return false;
  *microseconds = static_cast<uint32_t>(result);
  return true;
}

const char* key_signature_tonic(int sharps, bool minor) {
  if (sharps < -7 || sharps > 7) return nullptr;
  return minor ? kMinorTonics[sharps + 7] : kMajorTonics[sharps + 7];
}

bool parse_key_signature_tonic(std::string_view tonic, bool minor, int* sharps) {
  for (int s = -7; s <= 7; ++s) {
    // s stays within -7 to 7, so the lookup never gives null here.
    if (equal_ignoring_case(tonic, key_signature_tonic(s, minor))) {
      *sharps = s;
      return true;
    }
  }
  return false;
}

}  // namespace slg
