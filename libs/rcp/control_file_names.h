// Where rcp2smf looks for the control files a song names: beside the song.
#pragma once

#include <string>
#include <vector>

namespace rcp {

// Where a control file the song names may lie: beside the song as it was given and, when that is
// a symbolic link, beside the file it leads to. Only the last part of the name counts, so that a
// song cannot have a file read from anywhere else.
std::vector<std::string> control_file_candidates(const std::string& song_path,
                                                 const std::string& name);

}  // namespace rcp
