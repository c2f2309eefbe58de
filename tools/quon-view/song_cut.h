// The song from a bar on, as an SMF for the player to play from its start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/outcome.h"

namespace quon {

// The SMF `smf` from `start_tick` on. Each track keeps, in its order, the events before that tick
// which set up how the song sounds (tempo, meter and key, programs, controllers, bends and
// pressure, system exclusive, names, ports), all at the new start; it leaves out the notes and
// the texts that would all come at once there (texts, lyrics, markers, cues); and it moves the
// rest, and its end, up by start_tick. Nothing else changes.
Outcome song_from(std::string_view smf, uint32_t start_tick, std::string& out);

}  // namespace quon
