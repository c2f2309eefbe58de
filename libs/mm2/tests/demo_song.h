// The demo song of the MM2 group: a march of Micro Musician (MMC) made by the song builder, with
// a repeat and its two endings, a D.S. al Fine and a rhythm part of three patterns.
#pragma once

#include "libs/mm2/tests/song_builders.h"

namespace mm2_testing {

MmcPlan demo_song();

}  // namespace mm2_testing
