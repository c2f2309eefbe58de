// Reads the files of the RCP family into a Song: RCP and R36 (Recomposer 2.x), G36 and G18
// (Recomposer 3.0) and MCP (the older Recomposer), told apart by their first bytes.
#pragma once

#include <string_view>

#include "libs/rcp/report.h"
#include "libs/rcp/song.h"

namespace rcp {

// What the file's name says of it. An MCP file may begin with two zero bytes, which any file may;
// such a file is taken for an MCP file only when its name says so.
enum class NameHint { kAny, kMcp };

// False with report.error for a file of none of these formats, or one whose structure is broken:
// cut short, or a track whose length leads out of the file and that has no end mark.
bool read_song(std::string_view file, NameHint hint, Song& song, Report& report);

}  // namespace rcp
