// Converting a song built by the tests in memory, and reading back what was written as records of
// the SMF's events ("tick: status data", "tick: FF type | data", "tick: end |").
#pragma once

#include <string>
#include <vector>

#include "libs/rcp/song_conversion.h"
#include "libs/rcp/song_reader.h"
#include "libs/slg/tests/smf_listing.h"

namespace rcp_testing {

struct Converted {
  bool ok = false;
  std::string error;
  std::vector<std::string> warnings;
  std::string smf;
  slg_testing::SmfListing listing;  // tracks[0] is the conductor

  // The records of a track of the SMF without those of kinds the test does not look at: the
  // track name, text and port metas, the end.
  std::vector<std::string> events(size_t track) const;
  // Whether a warning holds this text.
  bool warned(const std::string& text) const;
};

Converted convert(const std::string& file, const rcp::ConversionOptions& options = {},
                  const rcp::ControlFileReader& control_files = {},
                  rcp::NameHint hint = rcp::NameHint::kAny);

// Records of the conductor track that are time signatures ("tick: n/d") and tempos ("tick: bpm"
// from the microseconds).
std::vector<std::string> time_signatures(const Converted& converted);
std::vector<std::string> tempos(const Converted& converted);

}  // namespace rcp_testing
