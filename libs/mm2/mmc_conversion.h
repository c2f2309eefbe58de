// A Micro Musician song played out: its tracks read as a score (score_reading.h), their bars laid
// side by side (bar_lengths.h), the rhythm track's patterns following the bars of the first track
// that jumps, the tempo records read as the options say.
#pragma once

#include <string>

#include "libs/converter/report.h"
#include "libs/mm2/mmc_file.h"
#include "libs/mm2/read_options.h"

namespace mm2 {

// The SMF of the song; false with report.error for a song that cannot be played into one.
bool convert_mmc(const MmcFile& file, const ReadOptions& options, std::string& smf,
                 converter::Report& report);

// The key signature of a header's key byte: 00-0C sharps (beyond seven by their enharmonic key),
// 81-88 flats. False for a byte of neither.
bool mmc_key_sharps(uint8_t code, int& sharps);

}  // namespace mm2
