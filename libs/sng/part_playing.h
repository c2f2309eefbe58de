// One part played into the MIDI events of its track: the note area (notes by gate and step,
// rests, ties, the nudge of a note's start) and the controller area on a clock of its own
// (control changes, program changes, pitch bend), every tick after the song's start.
#pragma once

#include <cstdint>

#include "libs/converter/event_list.h"
#include "libs/sng/song.h"

namespace sng {

struct PartSetting {
  int channel = 0;    // 0-15
  int transpose = 0;  // added to every key (0 for a rhythm part)
  int64_t start = 0;  // the tick the song starts at (after the lead-in)
  int version =
      4;  // 1 plays a note struck again by Ballade's rule, and controls only as they change
};

// What the playing passed over or changed, for the report.
struct PartCounts {
  int unknown_notes = 0;     // note records of no key
  int unknown_controls = 0;  // controller records of no known status, or with values past 127
  int out_of_range = 0;      // notes the transpose takes out of the keys
  int loud = 0;              // velocities past 127, taken as 127
  int lonely_ties = 0;       // ties with no sounding note of their key to continue
  int64_t end = 0;           // where the part ends: its last note's end or its clocks' end
  bool any = false;          // whether it plays anything
};

// Adds the part's events to `out`, the controller area's first so that at one tick a program or
// a controller comes before the notes it is meant for.
void play_part(const Part& part, const PartSetting& setting, converter::EventList& out,
               PartCounts& counts);

}  // namespace sng
