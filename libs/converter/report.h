// What a conversion tells its caller: the fault that stopped it, and what it changed or left out
// on the way. Every converter's steps fill one; the program prints it (converter_program.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace converter {

struct Report {
  std::string error;  // why the file cannot be converted; empty while it can
  std::vector<std::string> warnings;

  bool fail(std::string message) {
    error = std::move(message);
    return false;
  }
  void warn(std::string message) { warnings.push_back(std::move(message)); }
};

// The one line `-v` prints for a song, after "PROGRAM: FILE: ": what its conversion changed or
// left out, "nothing changed or left out", or "not converted: " and why (a refusal worded for
// "FILE: is ..." as "it is ...").
std::string report_line(bool converted, const Report& report);

// Numbered things for a message: "part 3", "parts 3 and 5", "parts 1, 4 to 7 and 9" (runs of
// three or more as a range). `numbers` ascending; empty gives "".
std::string numbered(std::string_view singular, std::string_view plural,
                     const std::vector<int>& numbers);

// The warning for a song whose file ends before all of it: `cut` names the tracks (or
// parts) that are not whole and so are left out, of `count` the file was to hold; the file's
// size says where it ends. "the file ends at byte 700, inside part 7 of 10: parts 7 to 10 are left
// out". Where the file ends after the records of a track that is whole (in the room a format
// leaves after them), `ends_after` names that track: "the file ends at byte 700, after the records
// of part 6 of 10: parts 7 to 10 are left out".
std::string cut_short_warning(std::string_view singular, std::string_view plural,
                              const std::vector<int>& cut, int count, size_t file_size,
                              int ends_after = 0);

// "0x1A2B": offsets and bytes as messages give them.
std::string hex(size_t value);

}  // namespace converter
