// A played song written as a Standard MIDI File of format 1: the conductor, then its tracks.
#pragma once

#include <string>

#include "report.h"
#include "song.h"

namespace mm2 {

// False with report.error when a track holds events too far apart for an SMF.
bool write_smf(const Song& song, std::string& smf, Report& report);

}  // namespace mm2
