// How a song of the MM2 group is read where the user may choose.
#pragma once

#include "libs/mm2/score_reading.h"

namespace mm2 {

// The two readings of an MMC tempo record `FA ss tt nn`.
enum class FaTempo {
  kBeatsPerMinute,  // tt is the new tempo in quarter notes a minute
  kFactor,          // tt is a factor of the header's tempo, 64 for the same
};

struct ReadOptions {
  PlayingLimits limits;  // with the passes of a repeat without end (--loops)
  int fade_bars = 0;     // --fade: the song ends with such a repeat's last pass, faded out
  FaTempo fa_tempo = FaTempo::kBeatsPerMinute;
};

}  // namespace mm2
