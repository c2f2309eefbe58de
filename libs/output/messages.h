// How the shipped programs tell what went wrong, in one way: a line on standard error,
// "PROGRAM: NAME: WHAT". NAME is a file as the user gave it, written so that it stays on its line
// (escaped_name.h); WHAT is the C library's text where the system refused something
// ("No such file or directory", "Permission denied") and these words for the rest.
#pragma once

#include <string>
#include <string_view>

namespace tool_output {

inline constexpr std::string_view kIsADirectory = "is a directory";
inline constexpr std::string_view kNotAPlainFile = "is not a plain file";
// An output that is one of the inputs, under any of its names.
inline constexpr std::string_view kReplacesTheInput = "would replace the input itself";

// "NAME: WHAT".
std::string about_file(std::string_view name, std::string_view what);
// "NAME: " and the C library's text for the error number.
std::string about_file(std::string_view name, int error_number);

// Writes "PROGRAM: MESSAGE" as one line on standard error.
void tell(std::string_view program, std::string_view message);

}  // namespace tool_output
