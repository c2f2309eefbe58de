// A song of the MM2 group converted from its bytes: the format told by its signature, then played
// out by that format's reader into an SMF.
#pragma once

#include <string>
#include <string_view>

#include "libs/converter/report.h"
#include "libs/mm2/read_options.h"

namespace mm2 {

// The song's SMF; false with report.error for a file of no format of the group or one that
// cannot be played.
bool convert_song(std::string_view bytes, const ReadOptions& options, std::string& smf,
                  converter::Report& report);

}  // namespace mm2
