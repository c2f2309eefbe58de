/*
 * Converts single characters between Shift-JIS and UTF-8 with iconv's CP932. Towards UTF-8, a
 * table built at first use answers every lookup; it holds only codes that survive the way there
 * and back. Towards Shift-JIS, each character goes through a converter owned by the calling
 * thread, the same one that checks the table while it is built. utf8_character_length needs no
 * iconv and cuts the text into the characters that append_sjis_of_utf8 expects.
 */
#include "libs/slg/text_encoding.h"

#include <iconv.h>

#include <memory>

namespace slg {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// One conversion of a whole short input through iconv; false unless all of it converted.
bool convert(iconv_t converter, std::string_view in, char* out, size_t room, size_t* written) {
  if (converter == kNoConverter) return false;
  // Null arguments put the converter back in its initial state, so a conversion that failed
  // halfway leaves nothing for the next one.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in_ptr = const_cast<char*>(in.data());
  size_t in_left = in.size();
  char* out_ptr = out;
  size_t out_left = room;
  if (iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1) ||
      in_left != 0) {
    return false;
  }
  *written = room - out_left;
  return true;
}

// A converter keeps a state of its own: each thread that reads texts has its own.
class ToSjis {
 public:
  ToSjis() : converter_(iconv_open("CP932", "UTF-8")) {}
  ~ToSjis() {
    if (converter_ != kNoConverter) iconv_close(converter_);
  }
  ToSjis(const ToSjis&) = delete;
  ToSjis& operator=(const ToSjis&) = delete;
  iconv_t get() const { return converter_; }

 private:
  iconv_t converter_;
};

iconv_t to_sjis() {
  thread_local const ToSjis converter;
  return converter.get();
}

bool is_private_use(std::string_view utf8) {
  // U+E000 to U+F8FF: EE 80 80 to EF A3 BF.
  if (utf8.size() != 3) return false;
  uint8_t lead = static_cast<uint8_t>(utf8[0]), second = static_cast<uint8_t>(utf8[1]);
  return lead == 0xEE || (lead == 0xEF && second <= 0xA3);
}

// The UTF-8 of every Shift-JIS character that reads back as itself, made once.
class SjisCharacters {
 public:
  // Four bytes per code, at code * 4, and a length; length 0 means no entry. If iconv_open fails
  // every add fails too, and the table stays empty.
  SjisCharacters() : utf8_(65536 * 4), length_(65536) {
    iconv_t from_sjis = iconv_open("UTF-8", "CP932");
    // Half-width katakana are the only single bytes entered, so ASCII codes give an empty view.
    for (unsigned b = 0xA1; b <= 0xDF; ++b) add(from_sjis, static_cast<uint16_t>(b));
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      // A0 to DF are not lead bytes; 0x7F is never a second byte.
      if (lead >= 0xA0 && lead < 0xE0) continue;
      for (unsigned second = 0x40; second <= 0xFC; ++second) {
        if (second != 0x7F) add(from_sjis, static_cast<uint16_t>(lead << 8 | second));
      }
    }
    if (from_sjis != kNoConverter) iconv_close(from_sjis);
  }

  std::string_view of(uint16_t code) const { return {&utf8_[code * 4u], length_[code]}; }

 private:
  void add(iconv_t from_sjis, uint16_t code) {
    char sjis[2] = {static_cast<char>(code >> 8), static_cast<char>(code)};
    std::string_view in = code < 0x100 ? std::string_view(sjis + 1, 1) : std::string_view(sjis, 2);
    char* utf8 = &utf8_[code * 4u];
    size_t length = 0;
    // A failure may leave bytes in the slot, but its length stays 0, so of() shows none of them.
    if (!convert(from_sjis, in, utf8, 4, &length) || is_private_use({utf8, length})) return;
    char back[4];
    size_t back_length = 0;
    if (!convert(to_sjis(), {utf8, length}, back, sizeof back, &back_length)) return;
    // Drops the duplicates in CP932: 0x81E0 and 0x8790 both read as U+2252, which goes back to
    // 0x81E0, so only that code gets an entry.
    if (std::string_view(back, back_length) != in) return;
    length_[code] = static_cast<uint8_t>(length);
  }

  std::vector<char> utf8_;
  std::vector<uint8_t> length_;
};

bool is_continuation(uint8_t b) {
  return (b & 0xC0) == 0x80;
}

}  // namespace

bool parse_text_encoding(std::string_view name, TextEncoding* encoding) {
  std::string lowered(name);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  if (lowered == "utf-8" || lowered == "utf8") {
    *encoding = TextEncoding::kUtf8;
    return true;
  }
  if (lowered == "shift-jis" || lowered == "shift_jis" || lowered == "sjis" || lowered == "cp932") {
    *encoding = TextEncoding::kShiftJis;
    return true;
  }
  return false;
}

std::string_view utf8_of_sjis(uint16_t code) {
  // Initialisation of a function's static runs once even with several threads; after it the table
  // is only read, so the views stay valid without a lock.
  static const auto characters = std::make_unique<SjisCharacters>();
  return characters->of(code);
}

// ASCII gives 0 as well, so callers must deal with bytes below 0x80 before they ask.
size_t utf8_character_length(std::string_view text) {
  if (text.empty()) return 0;
  uint8_t lead = static_cast<uint8_t>(text[0]);
  size_t length = 0;
  // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
  uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A character cut off by the end of the text counts as malformed, and text[1] is read only after
  // this test.
  if (text.size() < length) return 0;
  uint8_t second = static_cast<uint8_t>(text[1]);
  if (second < low || second > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (!is_continuation(static_cast<uint8_t>(text[i]))) return 0;
  }
  return length;
}

// On failure nothing is appended. Without a converter every character is refused.
bool append_sjis_of_utf8(std::string_view character, std::vector<uint8_t>* bytes) {
  char sjis[4];
  size_t length = 0;
  if (!convert(to_sjis(), character, sjis, sizeof sjis, &length) || length == 0) return false;
  bytes->insert(bytes->end(), sjis, sjis + length);
  return true;
}

}  // namespace slg
