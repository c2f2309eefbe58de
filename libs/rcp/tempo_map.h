// The tempo of a song on its conductor track: the header's tempo at the start, then each tempo
// change, a gradual one as a ramp updated every two 48th parts of a beat.
#pragma once

#include <cstdint>
#include <vector>

#include "libs/rcp/event_list.h"
#include "libs/rcp/report.h"
#include "libs/rcp/track_conversion.h"
#include "libs/rcp/track_expansion.h"

namespace rcp {

// Where the song starts after a setup measure, and the tempo of that measure in microseconds a
// beat (0: the song's own).
struct SetupTempo {
  int64_t start = 0;
  uint32_t microseconds = 0;
};

// Adds the tempo metas to `conductor`: the header's tempo from `setup.start` (and from tick 0 too
// unless the setup has a tempo of its own), then the changes. `changes` are in the order the
// tracks gave them; of changes at one tick the last counts, and one before the start counts at
// the start. Nothing is written at or after `end` (where the song ends). Each step of a ramp
// counts against the limits' events as a played event: a change becomes up to 128 metas, so loops
// of gradual changes would otherwise grow far past them. False with report.error when they would.
bool add_tempo_events(int header_tempo, int timebase, std::vector<TempoChange> changes, int64_t end,
                      const SetupTempo& setup, const PlayingLimits& limits, PlayingBudget& budget,
                      EventList& conductor, Report& report);

// The microseconds a quarter note lasts at `bpm` quarter notes a minute, as a tempo meta holds it.
using converter::tempo_microseconds;

}  // namespace rcp
