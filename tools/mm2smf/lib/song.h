// A song of the MM2 group as the readers make it: its MIDI events already played out, ticks from
// the start, a conductor track and the tracks that play, ready to be written as an SMF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/slgc/lib/track.h"

namespace mm2 {

enum class SongFormat {
  kMmc,   // Micro Musician
  kMm2,   // Micro Musician 2
  kEseq,  // Yamaha ESEQ
};

// The name a message gives the format: "MMC", "MM2", "ESEQ".
const char* format_name(SongFormat format);

struct Song {
  SongFormat format = SongFormat::kMmc;
  int timebase = 48;
  slg::Track conductor;            // title, time signatures, keys, tempos
  std::vector<slg::Track> tracks;  // each in playing order, its name first where it has one
  // Where the last pass of the first repeat without end ends, for a fade (-1: the song has none).
  int64_t endless_end = -1;
};

}  // namespace mm2
