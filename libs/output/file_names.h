// File names as a DOS-minded caller gives them: found without regard to letter case.
#pragma once

#include <string>
#include <string_view>

namespace tool_output {

// The path of the entry in the directory of `path` whose name equals its last component without
// regard to the case of ASCII letters: the exact name when that exists, else the first match in
// byte order. Empty when there is none.
std::string find_ignoring_case(const std::string& path);

// Whether two names are the same but for the case of ASCII letters.
bool same_ignoring_case(std::string_view a, std::string_view b);

// Whether two paths name the same file (an output that would replace its own input).
bool same_file(const std::string& a, const std::string& b);

// The directory part of a path with its last "/" ("sub/" of "sub/a.mid"), empty when it has none.
std::string directory_of(const std::string& path);

}  // namespace tool_output
