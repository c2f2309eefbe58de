// Finds the note-off that ends each note-on, so that a note is written as one line with a length.
#pragma once

#include <cstdint>
#include <vector>

#include "libs/slg/track.h"

namespace slg {

inline constexpr uint32_t kUnpaired = 0xFFFFFFFF;  // an on or off without a partner
inline constexpr uint32_t kEndsNote = 0xFFFFFFFE;  // an off that ends an earlier note

// For each event of the track: for a note-on (velocity above 0) the index of the note-off that
// ends it, for that note-off kEndsNote, and kUnpaired for every other event. A note-off is an 8n
// message or a 9n with velocity 0. When notes overlap on one key of one channel, each off ends
// the earliest note still sounding there.
std::vector<uint32_t> pair_notes(const std::vector<Event>& events);

// The same, leaving unpaired the notes whose NOTE line would move an event within its tick, so
// that their on and off are written on lines of their own at their places. A text is read back in
// line order, except that the off of a NOTE line sorts among the events of its tick as if it stood
// right after the line of its on: so the offs of notes that began earlier come first at a tick, in
// the order of their ons, and the off of a zero-length note comes right after its on. A note stays
// paired only where the file has its off at exactly that place.
std::vector<uint32_t> pair_notes_in_order(const std::vector<Event>& events);

}  // namespace slg
