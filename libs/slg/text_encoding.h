// The encodings of the texts inside SLG lines. A MIDI file's texts are bytes, by custom Shift-JIS;
// an SLG text holds them as they are (Shift-JIS, the default and what quon's merge reads) or, for
// editors and terminals of today, as UTF-8. In UTF-8 a character goes back to exactly the
// Shift-JIS bytes it came from; what has no such character stays escaped, as in Shift-JIS.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace slg {

enum class TextEncoding { kShiftJis, kUtf8 };

// "shift-jis" (also "shift_jis", "sjis", "cp932") or "utf-8" (also "utf8"), in any case.
bool parse_text_encoding(std::string_view name, TextEncoding* encoding);

// The UTF-8 form of a Shift-JIS character (a single byte, or lead << 8 | second byte) when it has
// one that reads back as the same bytes; empty otherwise (no character, a private-use one, or one
// of two codes of the same character that is not the one UTF-8 comes back to).
std::string_view utf8_of_sjis(uint16_t code);

// The length of the UTF-8 character at the start of `text` (2 to 4), or 0 when the bytes there
// are no well-formed UTF-8 character.
size_t utf8_character_length(std::string_view text);

// Appends the Shift-JIS bytes of one UTF-8 character (as utf8_character_length found it); false
// when Shift-JIS has no code for it.
bool append_sjis_of_utf8(std::string_view character, std::vector<uint8_t>* bytes);

}  // namespace slg
