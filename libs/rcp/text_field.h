// The texts of the files: fixed-size fields of Shift-JIS bytes, padded with blanks or zeros.
// Bytes are never converted; only ASCII blanks are trimmed, as a full-width blank is a character.
#pragma once

#include <string>
#include <string_view>

namespace rcp {

// The bytes of a field up to its first zero byte (none is part of any Shift-JIS character).
std::string text_field(std::string_view field);

// Without the ASCII blanks at either end.
std::string trimmed(std::string_view text);

// Whether the text holds anything but blanks.
bool is_blank(std::string_view text);

}  // namespace rcp
