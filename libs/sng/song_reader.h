// Reading a Ballade song: told by its signature, whatever its name, then laid out by its size
// table. Only each block's "bytes used" are read, never the slack the editor left behind; a
// song cut short keeps the parts the file holds whole, and names the others.
#pragma once

#include <string_view>

#include "libs/converter/report.h"
#include "libs/sng/song.h"

namespace sng {

// False with report.error for a file that is no Ballade song of versions 1.00 to 4.00, or whose
// blocks do not fit (the part and the offset named). The song refers into `file`, which must
// outlive it. Warnings: parts cut off, module bytes not understood, a conductor read in part.
bool read_song(std::string_view file, Song& song, converter::Report& report);

}  // namespace sng
