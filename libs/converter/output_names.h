// The names a converter works with: each song's SMF beside it, told by the song's extension.
#pragma once

#include <string>

namespace converter {

// The song's path with its extension replaced by MID when that is in upper case (as DOS gives
// names), else by mid: "SONG.RCP" gives "SONG.MID", "song.sng" and "song" give "song.mid".
std::string smf_path_for(const std::string& song_path);

// Whether the file's extension is this one, in any letter case.
bool has_extension(const std::string& path, const std::string& extension);

}  // namespace converter
