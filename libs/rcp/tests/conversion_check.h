// Converting a song built by the tests in memory, and reading back what was written as records of
// the SMF's events (libs/converter/tests/converted_song.h).
#pragma once

#include <string>
#include <vector>

#include "libs/converter/tests/converted_song.h"
#include "libs/rcp/song_conversion.h"
#include "libs/rcp/song_reader.h"

namespace rcp_testing {

using converter_testing::Converted;
using converter_testing::time_signatures;

Converted convert(const std::string& file, const rcp::ConversionOptions& options = {},
                  const rcp::ControlFileReader& control_files = {},
                  rcp::NameHint hint = rcp::NameHint::kAny);

// The conductor's tempos, "tick: bpm" from the microseconds.
inline std::vector<std::string> tempos(const Converted& converted) {
  return converter_testing::tempo_beats_per_minute(converted);
}

}  // namespace rcp_testing
