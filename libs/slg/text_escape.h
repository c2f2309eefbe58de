// Texts inside SLG lines: Shift-JIS bytes between double quotes, with the bytes that would mislead
// a reader of the line written as escapes.
//
// The merge looks for ":" (channel marks), "|" (position fields) and "@beat" (time signature
// marks) anywhere in a line, so a text never holds them as they are: ":" "|" "@" and the quote,
// the backslash, control bytes and bytes that are no part of a Shift-JIS character are written as
// \xHH; \\ and \" also read as themselves. A double-byte character is kept whole, even when its
// second byte is "|" or "\", since every reader steps over it as one character.
//
// In UTF-8 (text_encoding.h) a character that has a UTF-8 form is written in it, and everything
// else as in Shift-JIS; reading turns each UTF-8 character back into its Shift-JIS bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "libs/slg/text_encoding.h"

namespace slg {

// Shift-JIS lead and second bytes of a double-byte character.
inline bool is_sjis_lead(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
inline bool is_sjis_trail(uint8_t b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The end of the next stretch of `text` starting at `start` whose escaped form takes at most
// `budget` characters (at least one character is always taken); a stretch never ends inside a
// double-byte character.
size_t text_stretch_end(std::string_view text, size_t start, size_t budget,
                        TextEncoding encoding = TextEncoding::kShiftJis);

// Appends the escaped form of text[start, end) (without quotes). `text` is the whole text, so that
// a character at the end of the stretch is judged by what follows it.
void append_escaped(std::string_view text, size_t start, size_t end, std::string* out,
                    TextEncoding encoding = TextEncoding::kShiftJis);

// Reads a quoted text starting at line[*position] (which must be the opening quote) and appends its
// bytes; *position ends after the closing quote. False with a message on a bad escape or a
// missing closing quote, and in UTF-8 on bytes that are no UTF-8 character or a character that
// Shift-JIS lacks.
bool read_quoted(std::string_view line, size_t* position, std::vector<uint8_t>* bytes,
                 std::string* error, TextEncoding encoding = TextEncoding::kShiftJis);

}  // namespace slg
