// A Ballade song into a format 1 Standard MIDI File: the conductor track (the title, the meters
// of the grid, the tempo stream, the setup for a GS or GM module), then one track per part that
// plays anything, in part order, part k on channel k.
#pragma once

#include <string>

#include "libs/converter/report.h"
#include "libs/sng/song.h"

namespace sng {

struct ConversionOptions {
  // The song starts after Ballade's count-in bar, which holds the setup; else at tick 0.
  bool lead_in = true;
  // The setup for a GS or GM module: a GM System On and a GS reset, each rhythm part's channel
  // made a drum channel (and channel 10 a melodic one where its part is), the MT-32 tones of GS
  // (bank 127) for LA parts and the CM-64 drum set for an LA rhythm part.
  bool setup = true;
};

// False with report.error for a song that cannot be written as an SMF.
bool convert_song(const Song& song, const ConversionOptions& options, std::string& smf,
                  converter::Report& report);

}  // namespace sng
