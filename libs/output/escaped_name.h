// Bytes of a program's input as one line of its messages or output shows them: a file name may
// hold any byte but "/" and NUL, and a text read from a file any byte at all; a newline, an escape
// sequence or a NUL in them would break the line they stand on, cut it, or command the terminal.
// Every tool's messages escape what they quote of their input here.
#pragma once

#include <string>
#include <string_view>

namespace tool_output {

// The bytes with their control characters (00 to 1F, 7F) written as C writes them ("\n", "\t",
// "\r", "\x1b" and so on) and each backslash doubled, so that every text reads back as exactly
// the bytes it was. Other bytes, UTF-8 and Shift-JIS included, stay as they are.
std::string escaped_text(std::string_view text);

// A file name as messages show it: escaped_text.
inline std::string escaped_name(std::string_view name) {
  return escaped_text(name);
}

}  // namespace tool_output
