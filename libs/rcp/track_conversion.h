// One track played into MIDI events: notes by step and gate, the channel commands, exclusives and
// shortcuts into its own events; key signatures, cue points and tempo changes to the conductor.
#pragma once

#include <cstdint>
#include <vector>

#include "libs/rcp/event_list.h"
#include "libs/rcp/report.h"
#include "libs/rcp/song.h"

namespace rcp {

struct TrackSetting {
  int number = 1;          // from 1, for messages
  int64_t start = 0;       // the tick the song starts at (after a setup measure)
  bool port_meta = false;  // the tracks lie on different ports: each names its own
};

// A tempo command: the header's tempo times scale/64, reached gradually when `gradation` is not 0.
struct TempoChange {
  int64_t tick = 0;
  int scale = 64;
  int gradation = 0;
};

// What the tracks give the conductor track.
struct Conductor {
  EventList events;
  std::vector<TempoChange> tempo_changes;
};

// Plays `played` (from expand_track) of `track`. `end_tick` is where its last note ends. False
// with report.error when the track runs past the longest time an SMF can hold.
bool convert_track(const Song& song, const Track& track, const std::vector<uint32_t>& played,
                   const TrackSetting& setting, EventList& out, Conductor& conductor,
                   int64_t& end_tick, Report& report);

// The data of a key signature meta for a key in the F5 coding: sharps 0-7 below 8, flats from 9
// on; bit 4 marks minor.
std::string key_signature_data(int code);

}  // namespace rcp
