// The names rcp2smf works with: its outputs beside the songs, the control files beside them.
#pragma once

#include <string>
#include <vector>

namespace rcp {

// The song's path with its extension replaced by MID when that is in upper case (as DOS gives
// names), else by mid: "SONG.RCP" gives "SONG.MID", "song.g36" and "song" give "song.mid".
std::string smf_path_for(const std::string& song_path);

// Whether the file's extension is this one, in any letter case.
bool has_extension(const std::string& path, const std::string& extension);

// Where a control file the song names may lie: beside the song as it was given and, when that is
// a symbolic link, beside the file it leads to. Only the last part of the name counts, so that a
// song cannot have a file read from anywhere else.
std::vector<std::string> control_file_candidates(const std::string& song_path,
                                                 const std::string& name);

}  // namespace rcp
