// Finds the note-off that ends each note-on, so that a note is written as one line with a length.
#pragma once

#include <cstdint>
#include <vector>

#include "track.h"

namespace slg {

inline constexpr uint32_t kUnpaired = 0xFFFFFFFF;  // an on or off without a partner
inline constexpr uint32_t kEndsNote = 0xFFFFFFFE;  // an off that ends an earlier note

// For each event of the track: for a note-on (velocity above 0) the index of the note-off that
// ends it, for that note-off kEndsNote, and kUnpaired for every other event. A note-off is an 8n
// message or a 9n with velocity 0. When notes overlap on one key of one channel, each off ends
// the earliest note still sounding there.
std::vector<uint32_t> pair_notes(const std::vector<Event>& events);

}  // namespace slg
