// The ways the program ends. Each clears the text screen first and gives the terminal back.
#pragma once

#include <string_view>

namespace quon {

// Ends the program with the screen cleared (quit, hand-over).
[[noreturn]] void end_program(int status);

// A fatal condition: clears the screen, shows the Shift-JIS line at its top and ends with status 1.
// The line is also printed on standard error once the terminal is back in its normal state, so
// that the user still reads it after the full screen has gone.
[[noreturn]] void end_with_message(std::string_view line);

}  // namespace quon
