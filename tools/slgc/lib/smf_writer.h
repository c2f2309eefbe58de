// Writes the chunks of a Standard MIDI File.
#pragma once

#include <cstdint>
#include <vector>

#include "track.h"

namespace slg {

// Where the track count lies in the header, for writing it once all tracks are out.
inline constexpr int kTrackCountOffset = 10;

// Appends a variable-length number (up to five bytes for the whole 32-bit range).
void append_number(uint32_t value, std::vector<uint8_t>* out);

void append_header_chunk(int format, int track_count, int timebase, std::vector<uint8_t>* out);

// Appends the MTrk chunk of a track whose events are in playing order, with running status for
// channel messages and the end of track at the later of end_tick and the last event. False when
// two events lie more than kMaxDelta ticks apart; *bad_event is then the index of the later one
// (events.size() for the end of track), or SIZE_MAX when the chunk would pass 4 GiB.
bool append_track_chunk(const Track& track, std::vector<uint8_t>* out, size_t* bad_event);

}  // namespace slg
