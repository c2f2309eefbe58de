// A Yamaha ESEQ song played out: one stream of MIDI messages with delays between them, 384 ticks
// a quarter note, read from where its header variant puts it. Format 1 comes out: the conductor
// (title, meters from the bar markers, tempo from the header's byte and the tempo factors), a
// track of the exclusives that name no channel, and a track for each channel that plays.
//   - Normal files carry "COM-ESEQ" at 0x07 and their stream at 0x77, its length at 0x1F; where
//     that length does not end in the end mark there, the stream is looked for at 0x57 (files
//     without a title) and 0x7C, and read from 0x77 up to its end mark when neither holds.
//   - Files that carry "Q11V1.00" at 0x0F have their stream at 0x200.
#pragma once

#include <string>
#include <string_view>

#include "libs/converter/report.h"
#include "libs/mm2/read_options.h"

namespace mm2 {

inline constexpr int kEseqTimebase = 384;

// The SMF of the song; false with report.error for a file whose header is not whole.
bool convert_eseq(std::string_view bytes, const ReadOptions& options, std::string& smf,
                  converter::Report& report);

}  // namespace mm2
