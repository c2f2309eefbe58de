// How a converter plays what would play without end (RCP's endless loops, MMC's repeats without
// a count): `--loops N` passes (2 unless asked), and with `--fade BARS` the song ends with its last
// pass, faded out over that many bars, as the period's players ended such songs.
#pragma once

#include <string>
#include <string_view>

#include "libs/converter/command_line.h"

namespace converter {

struct LoopOptions {
  int loops = 2;      // passes of a loop without end
  int fade_bars = 0;  // 0: no fade; the song plays on after the last pass
};

std::string check_loops(std::string_view value);
std::string check_fade(std::string_view value);

inline constexpr OptionRow kLoopsOption = {
    "--loops", "N", "play a loop without end N times (1 to 99; 2 unless asked)", check_loops};
inline constexpr OptionRow kFadeOption = {
    "--fade", "BARS",
    "end the song with the last pass of its first loop without end,\nfaded out over its last "
    "BARS bars (1 to 99) with expression steps",
    check_fade};

// The options as the command line gives them (checked by the rows above).
LoopOptions loop_options(const CommandLine& line);

}  // namespace converter
