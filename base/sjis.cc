#include "base/sjis.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>

namespace quon {

namespace {

// The machine's own double-byte branch codes, which CP932 leaves unassigned.
constexpr struct {
  uint16_t code;
  char32_t character;
} kMachineCodes[] = {{0x86A5, U'│'}, {0x86B9, U'└'}, {0x86C5, U'├'}};

int encode_utf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Length of the UTF-8 sequence at the start of `text`, or 1 for a byte that starts none, so that a
// walk over bad input always advances and never swallows the good byte after a bad one.
size_t utf8_sequence_length(std::string_view text) {
  uint8_t b = static_cast<uint8_t>(text[0]);
  size_t length = b < 0xC2 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 1;
  if (length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// The UTF-8 text of every double-byte code, filled once through iconv.
struct DoubleByteTable {
  std::array<char, 65536 * 4> bytes{};
  std::array<uint8_t, 65536> length{};

  DoubleByteTable() {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
      if (!is_text_lead_byte(static_cast<uint8_t>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char* in_ptr = in;
        size_t in_left = 2;
        char* out_ptr = &bytes[code * 4];
        size_t out_left = 4;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1) &&
            in_left == 0) {
          length[code] = static_cast<uint8_t>(4 - out_left);
        }
      }
    }
    iconv_close(cd);
    for (const auto& machine : kMachineCodes) {
      length[machine.code] =
          static_cast<uint8_t>(encode_utf8(machine.character, &bytes[machine.code * 4]));
    }
  }
};

const DoubleByteTable& double_byte_table() {
  static const auto table = std::make_unique<DoubleByteTable>();
  return *table;
}

// Single bytes: ASCII and the half-width katakana U+FF61-U+FF9F.
struct SingleByteTable {
  std::array<char, 256 * 3> bytes{};
  std::array<uint8_t, 256> length{};
  SingleByteTable() {
    for (unsigned b = 0x20; b <= 0x7E; ++b) length[b] = 1, bytes[b * 3] = static_cast<char>(b);
    for (unsigned b = 0xA1; b <= 0xDF; ++b) {
      length[b] = static_cast<uint8_t>(encode_utf8(0xFF61 + (b - 0xA1), &bytes[b * 3]));
    }
  }
};

const SingleByteTable& single_byte_table() {
  static const SingleByteTable table;
  return table;
}

}  // namespace

std::string byte_class_map(std::string_view text) {
  std::string classes(text.size(), '0');
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (is_text_lead_byte(static_cast<uint8_t>(text[i]))) {
      classes[i] = '1';
      classes[i + 1] = '2';
      ++i;
    }
  }
  return classes;
}

std::string_view trim_leading_blanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
    } else if (text.substr(i, 2) == "\x81\x40") {
      i += 2;
    } else {
      break;
    }
  }
  return text.substr(i);
}

std::string_view trim_trailing_blanks(std::string_view text) {
  // Walk forward, so that a 0x81 0x40 that is really a second byte and "@" is not taken for a
  // blank, and remember where the last run of blanks began.
  size_t end = 0;
  size_t i = 0;
  while (i < text.size()) {
    bool ideographic = text.substr(i, 2) == "\x81\x40";
    size_t length = is_text_lead_byte(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
    i += length;
    if (!(text[i - length] == ' ' && length == 1) && !ideographic) end = i;
  }
  return text.substr(0, end);
}

std::string_view trim_blanks(std::string_view text) {
  return trim_trailing_blanks(trim_leading_blanks(text));
}

std::string_view utf8_of_double_byte(uint16_t code) {
  const DoubleByteTable& table = double_byte_table();
  return {&table.bytes[code * 4], table.length[code]};
}

std::string_view utf8_of_single_byte(uint8_t byte) {
  const SingleByteTable& table = single_byte_table();
  return {&table.bytes[byte * 3], table.length[byte]};
}

bool utf8_from_sjis(std::string_view text, std::string& out) {
  out.clear();
  bool complete = true;
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);  // control bytes pass as they are
      continue;
    }
    std::string_view character;
    if (is_text_lead_byte(b) && i + 1 < text.size()) {
      character =
          utf8_of_double_byte(static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(text[i + 1])));
      if (!character.empty()) ++i;
    } else {
      character = utf8_of_single_byte(b);
    }
    if (character.empty()) {
      out += "\xEF\xBF\xBD";
      complete = false;
    } else {
      out += character;
    }
  }
  return complete;
}

namespace {

// UTF-8 to CP932 one character at a time, so that one bad character costs only itself. A
// character that does not convert becomes `replacement`, or is left out when it is 0.
bool convert_from_utf8(std::string_view utf8, char replacement, std::string& out) {
  out.clear();
  static iconv_t cd = iconv_open("CP932", "UTF-8");
  bool complete = true;
  char encoded[8];
  size_t i = 0;
  while (i < utf8.size()) {
    uint8_t b = static_cast<uint8_t>(utf8[i]);
    if (b < 0x80) {  // the common case; CP932 keeps ASCII as it is
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    size_t length = utf8_sequence_length(utf8.substr(i));
    char* in_ptr = const_cast<char*>(utf8.data() + i);
    size_t in_left = length;
    char* out_ptr = encoded;
    size_t out_left = sizeof encoded;
    bool converted = false;
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      converted = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1) &&
                  in_left == 0;
    }
    if (converted) {
      out.append(encoded, sizeof encoded - out_left);
    } else {
      complete = false;
      if (replacement != 0) out += replacement;
    }
    i += length;
  }
  return complete;
}

}  // namespace

bool sjis_from_utf8(std::string_view utf8, std::string& out) {
  return convert_from_utf8(utf8, 0, out);
}

std::string sjis(std::string_view utf8) {
  std::string out;
  convert_from_utf8(utf8, '?', out);
  return out;
}

}  // namespace quon
