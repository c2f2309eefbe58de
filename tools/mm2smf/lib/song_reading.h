// A song of the MM2 group read from its bytes: the format told by its signature, then played out
// by that format's reader into a Song.
#pragma once

#include <string_view>

#include "read_options.h"
#include "report.h"
#include "song.h"

namespace mm2 {

// False with report.error for a file of no format of the group or one that cannot be played.
bool read_song(std::string_view bytes, const ReadOptions& options, Song& song, Report& report);

}  // namespace mm2
