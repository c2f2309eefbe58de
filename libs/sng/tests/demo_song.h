// The demo's Ballade song, demo/KOHAKU.SNG: a v4 song of 16 bars in 3/4 for flute, bass, piano
// (its chords tied over the bar lines) and drums, slowing at its end; made by the builder.
#pragma once

#include "libs/sng/tests/song_builder.h"

namespace sng_testing {

SongPlan demo_song();

}  // namespace sng_testing
