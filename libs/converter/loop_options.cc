/*
 * Checks the values of --loops and --fade and reads them into a LoopOptions, by the same range of
 * 1 to 99.
 */
#include "libs/converter/loop_options.h"

namespace converter {

std::string check_loops(std::string_view value) {
  int n = 0;
  return read_number(value, 1, 99, n) ? "" : "--loops takes a number from 1 to 99";
}

std::string check_fade(std::string_view value) {
  int n = 0;
  return read_number(value, 1, 99, n) ? "" : "--fade takes a number of bars from 1 to 99";
}

LoopOptions loop_options(const CommandLine& line) {
  LoopOptions options;
  read_number(line.value("--loops", "2"), 1, 99, options.loops);
  // Read only when given, since 0 lies outside the range.
  if (line.has("--fade")) read_number(line.value("--fade", "0"), 1, 99, options.fade_bars);
  return options;
}

}  // namespace converter
