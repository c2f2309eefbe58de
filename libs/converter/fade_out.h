// A song that ends with the last pass of a loop without end, faded out: every track cut where
// that pass ends, and over the bars before it the expression (CC 11) of each channel a track
// plays on stepped down to nothing, its own expression changes scaled the same way. At the end
// the notes still sounding are ended, a held pedal let go and the expression set back to what
// the track last gave it, so that what plays after the song (the next song of a merge) is heard.
#pragma once

#include <cstdint>
#include <vector>

#include "libs/slg/track.h"

namespace converter {

struct FadeOut {
  int64_t start = 0;  // where the expression begins to fall
  int64_t end = 0;    // where the song ends
  int64_t step = 12;  // ticks between two steps
};

// The fade over the last `bars` bars before `end`, by where the song's bars start (ascending,
// the first at 0), its steps a 16th note apart at `timebase`.
FadeOut fade_over_bars(const std::vector<int64_t>& bar_starts, int64_t end, int bars, int timebase);

// `track` (in playing order) faded and cut by `fade`.
slg::Track faded_track(const slg::Track& track, const FadeOut& fade);

}  // namespace converter
