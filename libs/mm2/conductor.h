// The conductor track of a converted song: its title, its time signatures, its key and its tempo,
// each where it changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "libs/converter/event_list.h"
#include "libs/mm2/bar_lengths.h"

namespace mm2 {

struct TempoPoint {
  int64_t tick = 0;
  uint32_t microseconds = 500000;  // a quarter note
};

struct ConductorPlan {
  std::string title;
  std::vector<std::pair<int64_t, Meter>> meters;  // the first at tick 0
  std::optional<int> key;                         // sharps (flats below 0), major
  std::vector<TempoPoint> tempos;                 // the first at tick 0
};

// The microseconds of a quarter note at `numerator / denominator` quarter notes a minute, as a
// tempo meta can hold them.
uint32_t quarter_microseconds(int64_t numerator, int64_t denominator);

// The data of a key signature meta.
std::string key_signature_data(int sharps);

// The conductor made in `list`, ended at `end`. Of points of one kind at one tick the last
// counts; a point that changes nothing is left out.
const slg::Track& make_conductor(const ConductorPlan& plan, int64_t end,
                                 converter::EventList& list);

}  // namespace mm2
