// How long a record lasts when a track is played: the ticks from it to the next record. The
// player, the measure lengths the time signatures are rebuilt from and the loop limits all count
// time by it, so that the rebuilt bar lines fall where the notes are played.
#pragma once

#include <cstdint>

#include "libs/rcp/song.h"

namespace rcp {

// Whether the player does something with a command of this code (0x80 and above) in a file of
// this format; an unknown command is passed over.
bool is_known_command(uint8_t command, FileFormat format);

// The step of a record: a note's and most commands' own; none for a key signature, a comment, a
// measure end and an unknown command. The end of a track lasts until its longest note has
// ended, which only the player knows; here it takes none.
int64_t played_step(const Record& record, FileFormat format);

}  // namespace rcp
