/*
 * Turns names and texts of unknown coding into grid text and cuts that to cells. CodingCheck
 * weighs three readings of the same bytes at once, using Utf8Check for one of them, and its
 * verdict tells grid_text_of how to convert. The result mixes one-byte characters, double-byte
 * characters and three-byte Unicode cells, so the functions after it step by grid_character_length
 * and not by bytes. Conversion comes first: one_line, cell_count and fitted_cells expect a text
 * already in grid form.
 */
#include "tools/quon-view/shown_text.h"

#include <algorithm>
#include <cctype>

#include "base/sjis.h"

namespace quon {

namespace {

bool is_ascii_letter(uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// The letters of Latin-1: À to ÿ but × and ÷.
bool is_latin1_letter(uint8_t b) {
  return b >= 0xC0 && b != 0xD7 && b != 0xF7;
}

bool is_shift_jis_lead(uint8_t b) {
  // 0xF0-0xF9 lead the user-defined characters, which no text from elsewhere means.
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF) || (b >= 0xFA && b <= 0xFC);
}

void append_unicode_cell(std::string& out, char32_t c) {
  // High byte first, so å (U+00E5) is FF 00 E5. Two bytes hold the code, so c must not pass
  // U+FFFF; the second or third byte may be zero or look like a control code.
  out += kUnicodeMark;
  out += static_cast<char>(c >> 8);
  out += static_cast<char>(c & 0xFF);
}

// The character of the well-formed UTF-8 sequence at text[i] and its length; length 0 for bytes
// that are none.
char32_t utf8_character_at(std::string_view text, size_t i, size_t& length) {
  Utf8Check check;
  uint8_t lead = static_cast<uint8_t>(text[i]);
  // A guess from the lead byte alone, for bytes from 0x80 on. A stray continuation byte gets 2
  // here too, and the check below turns it away.
  length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (i + length > text.size()) {
    length = 0;
    return 0;
  }
  check.feed(text.substr(i, length));
  if (!check.valid()) {
    length = 0;
    return 0;
  }
  auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<uint8_t>(text[i + k])); };
  switch (length) {
    case 2:
      // The masks strip the marker bits: C3 A5 gives 3 << 6 | 0x25 = 0xE5.
      return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    case 3:
      return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    default:
      return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
  }
}

void append_utf8_character(std::string& out, std::string_view character, char32_t c) {
  if (c < 0xA0) {
    out += ' ';  // the C1 control codes
  } else if (c < 0x2500) {
    // Taken before Shift-JIS is tried, since Shift-JIS has some of these characters too, two
    // columns wide.
    append_unicode_cell(out, c);  // the European scripts, one column in a Unicode terminal
  } else if (std::string sjis_code; sjis_from_utf8(character, sjis_code) && !sjis_code.empty()) {
    out += sjis_code;
  } else if (c <= 0xFFFF) {
    append_unicode_cell(out, c);
  } else {
    out += '?';
  }
}

size_t cells_of_character(size_t length) {
  // A length of three is a Unicode cell, one column wide; for the other characters bytes and
  // columns agree.
  return length == 3 ? 1 : length;
}

}  // namespace

bool coding_choice_of(std::string_view word, CodingChoice& choice) {
  std::string lower(word);
  // The cast keeps a byte beyond ASCII from reaching tolower as a negative number.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "auto") {
    choice = CodingChoice::kAuto;
  } else if (lower == "utf-8" || lower == "utf8") {
    choice = CodingChoice::kUtf8;
  } else if (lower == "shift-jis" || lower == "shift_jis" || lower == "sjis" || lower == "cp932") {
    choice = CodingChoice::kShiftJis;
  } else if (lower == "latin-1" || lower == "latin1" || lower == "iso-8859-1") {
    choice = CodingChoice::kLatin1;
  } else {
    // The choice keeps the value the caller gave it.
    return false;
  }
  return true;
}

void Utf8Check::feed(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size() && valid_; ++i) {
    uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (needed_ > 0) {
      // The narrowed range holds for the first continuation byte alone; the lines below widen it
      // again for those that follow. It lives in members, so a character cut between two calls
      // goes on where it stopped.
      if (b < lowest_ || b > highest_) valid_ = false;
      --needed_;
      lowest_ = 0x80;
      highest_ = 0xBF;
      continue;
    }
    if (b < 0x80) continue;
    beyond_ascii_ = true;
    // Lead bytes, with the ranges that keep out overlong forms, surrogates and codes past
    // U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF) {
      needed_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      needed_ = 2;
      // E0 80 80 would be an overlong zero, and ED A0 80 the surrogate U+D800.
      if (b == 0xE0) lowest_ = 0xA0;
      if (b == 0xED) highest_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      needed_ = 3;
      if (b == 0xF0) lowest_ = 0x90;
      if (b == 0xF4) highest_ = 0x8F;
    } else {
      valid_ = false;
    }
  }
  // A text that is no UTF-8 may still be long: the other checks go on.
  if (!valid_)
    beyond_ascii_ = beyond_ascii_ || std::any_of(bytes.begin(), bytes.end(), [](char c) {
                      return static_cast<uint8_t>(c) >= 0x80;
                    });
}

void CodingCheck::feed(std::string_view bytes) {
  utf8_.feed(bytes);
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    if (shift_jis_) {
      if (lead_ != 0) {
        bool second = (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
        // The range of the second byte is not enough: the pair must also have a character in the
        // table.
        shift_jis_ = second && !utf8_of_double_byte(static_cast<uint16_t>(lead_ << 8 | b)).empty();
        lead_ = 0;
      } else if (is_shift_jis_lead(b)) {
        lead_ = b;
      } else if (b >= 0x80 && !(b >= 0xA1 && b <= 0xDF)) {
        // What remains beyond ASCII is neither a lead byte nor half-width katakana (0xA1 to 0xDF),
        // such as 0x80 or 0xA0.
        shift_jis_ = false;
      }
    }
    if (!latin1_words_) continue;
    if (b >= 0x80) {
      if (!is_latin1_letter(b)) latin1_words_ = false;
      // What stands before a run is known at its first letter and must be kept, for after_letter_
      // is cleared below.
      if (run_ == 0) run_touches_ = after_letter_;
      if (++run_ > 2) latin1_words_ = false;
      after_letter_ = false;
    } else {
      // The run ends here, and one letter on either side is enough: in "Ça" nothing stands before
      // the Ç, but the a after it saves the run.
      if (run_ > 0 && !run_touches_ && !is_ascii_letter(b)) latin1_words_ = false;
      run_ = 0;
      after_letter_ = is_ascii_letter(b);
    }
  }
}

TextCoding CodingCheck::coding() const {
  if (!utf8_.beyond_ascii()) return TextCoding::kShiftJis;  // ASCII, which all three share
  if (utf8_.valid()) return TextCoding::kUtf8;
  // A run that reaches the end has no byte after it, so just a letter before it counts. C4 C4
  // alone is a run of two that touches nothing: it is no Latin-1 word, and comes out as Shift-JIS
  // katakana.
  bool latin1_words = latin1_words_ && !(run_ > 0 && !run_touches_);
  if (shift_jis_ && lead_ == 0 && !latin1_words) return TextCoding::kShiftJis;
  return TextCoding::kLatin1;
}

TextCoding coding_of(std::string_view bytes) {
  CodingCheck check;
  check.feed(bytes);
  return check.coding();
}

TextCoding chosen_coding(CodingChoice choice, std::string_view bytes) {
  switch (choice) {
    case CodingChoice::kUtf8:
      return TextCoding::kUtf8;
    case CodingChoice::kShiftJis:
      return TextCoding::kShiftJis;
    case CodingChoice::kLatin1:
      return TextCoding::kLatin1;
    case CodingChoice::kAuto:
      break;
  }
  // Reached for kAuto; a coding the user chose is taken without a look at the bytes.
  return coding_of(bytes);
}

std::string grid_text_of(std::string_view bytes, TextCoding coding) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else if (coding == TextCoding::kShiftJis) {
      // A stray 0xFF would read as the mark of a Unicode cell and swallow the two bytes after it.
      // Second bytes end at 0xFC, so no double-byte character is changed by this.
      out += b == static_cast<uint8_t>(kUnicodeMark) ? '\xFD' : static_cast<char>(b);  // no cell
      ++i;
    } else if (coding == TextCoding::kLatin1) {
      if (b < 0xA0) {
        out += ' ';
      } else {
        append_unicode_cell(out, b);
      }
      ++i;
    } else {
      size_t length = 0;
      char32_t c = utf8_character_at(bytes, i, length);
      if (length == 0) {
        out += '?';
        ++i;
      } else {
        append_utf8_character(out, bytes.substr(i, length), c);
        i += length;
      }
    }
  }
  return out;
}

std::string one_line(std::string_view text) {
  std::string line(text);
  // Stepping by character spares the code bytes of a Unicode cell: the 00 in FF 00 E5 is no
  // control byte.
  for (size_t i = 0; i < line.size(); i += grid_character_length(line, i)) {
    uint8_t b = static_cast<uint8_t>(line[i]);
    if (b < 0x20 || b == 0x7F) line[i] = ' ';
  }
  return line;
}

std::string one_line_of(std::string_view text, CodingChoice choice) {
  return one_line(grid_text_of(text, chosen_coding(choice, text)));
}

size_t cell_count(std::string_view text) {
  size_t cells = 0;
  for (size_t i = 0; i < text.size();) {
    size_t length = grid_character_length(text, i);
    cells += cells_of_character(length);
    i += length;
  }
  return cells;
}

std::string fitted_cells(std::string_view text, int width, int skip) {
  std::string out;
  int cell = 0, written = 0;
  for (size_t i = 0; i < text.size() && cell < skip + width;) {
    size_t length = grid_character_length(text, i);
    int end = cell + static_cast<int>(cells_of_character(length));
    // Whole characters inside the window are copied. The other branch gets a double-byte character
    // that an edge cuts, and blanks the part inside: with a width of 2 and a skip of 2, "a", a
    // kanji and "b" give " b", the kanji's cells being 1 and 2.
    if (cell >= skip && end <= skip + width) {
      out.append(text, i, length);
      written += end - cell;
    } else if (end > skip) {
      int blanks = std::min(end, skip + width) - std::max(cell, skip);
      out.append(static_cast<size_t>(blanks), ' ');
      written += blanks;
    }
    cell = end;
    i += length;
  }
  // Counted in cells, as the bytes in `out` may be more than the width.
  out.append(static_cast<size_t>(std::max(0, width - written)), ' ');
  return out;
}

}  // namespace quon
