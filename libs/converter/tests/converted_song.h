// A song converted in memory by a reader's tests, and what was written read back as records of the
// SMF's events ("tick: status data", "tick: FF type | data", "tick: end |"). Each reader's
// conversion_check converts its own way and hands the outcome here. Test code only.
#pragma once

#include <string>
#include <vector>

#include "libs/converter/report.h"
#include "libs/slg/tests/smf_listing.h"

namespace converter_testing {

struct Converted {
  bool ok = false;
  std::string error;
  std::vector<std::string> warnings;
  std::string smf;
  slg_testing::SmfListing listing;  // tracks[0] is the conductor

  // The records of a track of the SMF without those of kinds the tests do not look at: the track
  // name, the port metas, the end.
  std::vector<std::string> events(size_t track) const;
  // The name of a track, empty when it has none.
  std::string name(size_t track) const;
  // Whether a warning holds this text.
  bool warned(const std::string& text) const;
};

// What a conversion that was `done` with `report` wrote into `smf`, read back; an SMF that does
// not read fails it.
Converted read_back(bool done, const converter::Report& report, std::string smf);

// The conductor's time signatures ("tick: n/d"), and its tempos in microseconds a quarter
// ("tick: us") or in quarters a minute, whole ("tick: bpm").
std::vector<std::string> time_signatures(const Converted& converted);
std::vector<std::string> tempo_microseconds(const Converted& converted);
std::vector<std::string> tempo_beats_per_minute(const Converted& converted);

}  // namespace converter_testing
