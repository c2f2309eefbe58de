// Converting a song built by the tests in memory, and reading back what was written as records of
// the SMF's events ("tick: status data", "tick: FF type | data", "tick: end |").
#pragma once

#include <string>
#include <vector>

#include "libs/mm2/read_options.h"
#include "libs/slg/tests/smf_listing.h"

namespace mm2_testing {

struct Converted {
  bool ok = false;
  std::string error;
  std::vector<std::string> warnings;
  std::string smf;
  slg_testing::SmfListing listing;  // tracks[0] is the conductor

  // The records of a track of the SMF without its name and its end.
  std::vector<std::string> events(size_t track) const;
  // The name of a track, empty when it has none.
  std::string name(size_t track) const;
  bool warned(const std::string& text) const;
};

Converted convert(const std::string& file, const mm2::ReadOptions& options = {});

// The conductor's time signatures ("tick: n/d") and tempos ("tick: us").
std::vector<std::string> time_signatures(const Converted& converted);
std::vector<std::string> tempos(const Converted& converted);

}  // namespace mm2_testing
