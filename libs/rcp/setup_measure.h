// The setup before a song: the control files' messages spread over whole measures at its start,
// each given the time a module needs to take it in, in a track of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "libs/rcp/control_files.h"
#include "libs/rcp/event_list.h"
#include "libs/rcp/meter_rebuild.h"

namespace rcp {

struct SetupMeasure {
  int64_t length = 0;  // in ticks, where the song starts; 0 when there is no setup
  uint32_t tempo = 0;  // microseconds a beat while it plays; 0 when the song's own tempo will do
  std::vector<SetupMessage> messages;
  std::vector<int64_t> ticks;  // where each message goes
};

// The time a module takes for a message: its bytes at MIDI's rate and the wait it needs after it
// (420 ms after an MT-32 reset, 40 ms after other settings of the MT-32's LA part, 50 ms after a
// GS reset, 20 ms after any other).
int64_t message_microseconds(const std::vector<uint8_t>& message);

// Lays the messages out over whole measures of `first` (the song's first meter): at least four
// beats (three in 3/4 and 6/8) and a tick for each message. Each message gets ticks in proportion
// to its time; where at `song_tempo` (microseconds a beat) that is too short for one, the setup
// plays slower.
SetupMeasure lay_out_setup(std::vector<SetupMessage> messages, int timebase, const Meter& first,
                           uint32_t song_tempo);

// The setup's track, "SysEx from control file": each message at its tick, after a port meta where
// the port changes (and at the start where any message or, with `port_meta`, any track of the song
// needs one), its end where the song starts.
const slg::Track& write_setup_track(const SetupMeasure& setup, bool port_meta, EventList& out);

}  // namespace rcp
