// Converting a song built by the tests in memory, and reading back what was written as records of
// the SMF's events (libs/converter/tests/converted_song.h).
#pragma once

#include <string>
#include <vector>

#include "libs/converter/tests/converted_song.h"
#include "libs/mm2/read_options.h"

namespace mm2_testing {

using converter_testing::Converted;
using converter_testing::time_signatures;

Converted convert(const std::string& file, const mm2::ReadOptions& options = {});

// The conductor's tempos, "tick: us".
inline std::vector<std::string> tempos(const Converted& converted) {
  return converter_testing::tempo_microseconds(converted);
}

}  // namespace mm2_testing
