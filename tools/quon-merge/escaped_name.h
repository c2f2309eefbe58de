// A file name as one line of quon-merge's output shows it: a name may hold any byte but "/" and
// NUL, and a newline in it would break the line it stands on.
#pragma once

#include <string>
#include <string_view>

namespace quon {

// The name with its control characters written as C writes them ("\n", "\t", "\r", "\x1b" and
// so on) and each backslash doubled, so that every name reads back as exactly one. Other bytes,
// UTF-8 included, stay as they are.
std::string escaped_name(std::string_view name);

}  // namespace quon
