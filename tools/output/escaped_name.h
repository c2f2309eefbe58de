// A file name as one line of a program's messages or output shows it: a name may hold any byte
// but "/" and NUL, and a newline or an escape sequence in it would break the line it stands on or
// the terminal.
#pragma once

#include <string>
#include <string_view>

namespace tool_output {

// The name with its control characters written as C writes them ("\n", "\t", "\r", "\x1b" and
// so on) and each backslash doubled, so that every name reads back as exactly one. Other bytes,
// UTF-8 included, stay as they are.
std::string escaped_name(std::string_view name);

}  // namespace tool_output
