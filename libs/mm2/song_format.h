// Which format of the MM2 group a file holds, by its signature and never by its name: MMC by "MC"
// and its layout, MM2 by "MicroMusicianVer2", ESEQ by "COM-ESEQ". Anything else is refused with a
// message saying what mm2smf reads (and, for a few formats often met beside these, what it is).
#pragma once

#include <string>
#include <string_view>

namespace mm2 {

enum class SongFormat {
  kMmc,   // Micro Musician
  kMm2,   // Micro Musician 2
  kEseq,  // Yamaha ESEQ
};

// False with `refusal` set for a file of no format this reads.
bool identify_format(std::string_view bytes, SongFormat& format, std::string& refusal);

}  // namespace mm2
