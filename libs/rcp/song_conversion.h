// A song of the RCP family into a format 1 Standard MIDI File: the conductor track (title, memo,
// meters, keys, tempo), a setup track of the control files' settings where the song names any,
// and one track per track of the song that plays.
#pragma once

#include <string>

#include "libs/rcp/control_files.h"
#include "libs/rcp/report.h"
#include "libs/rcp/song.h"
#include "libs/rcp/track_expansion.h"

namespace rcp {

struct ConversionOptions {
  bool keep_muted = false;    // muted tracks become tracks of the SMF too
  bool control_files = true;  // the settings of the control files the song names are sent first
  PlayingLimits limits;       // with the passes of a loop without end (--loops)
  // --fade: the song ends with the last pass of its first loop without end, faded out over this
  // many bars (libs/converter/fade_out.h); 0 plays on after it.
  int fade_bars = 0;
};

// False with report.error for a song that cannot be written as an SMF.
bool convert_song(const Song& song, const ConversionOptions& options,
                  const ControlFileReader& read_control_file, std::string& smf, Report& report);

}  // namespace rcp
