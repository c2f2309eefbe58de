// A Micro Musician 2 song (MM2) played out: the header's meter, tempo, channels, volumes and pans,
// then the sixteen track sections (8-byte notes, 4-byte commands) and the rhythm part, a bar of a
// pattern for each entry of its order. Records it does not know are passed over and told.
#pragma once

#include <string>
#include <string_view>

#include "libs/converter/report.h"
#include "libs/mm2/read_options.h"

namespace mm2 {

inline constexpr size_t kMm2HeaderSize = 0xD40;

// The SMF of the song; false with report.error for a file whose header is not whole.
bool convert_mm2(std::string_view bytes, const ReadOptions& options, std::string& smf,
                 converter::Report& report);

}  // namespace mm2
