// The two conversions of slgc: SMF to SLG text and SLG text to SMF. SMF to text holds one track
// at a time; text to SMF writes each track as its lines come, holding only the notes still
// sounding (and the conductor, and a block whose lines are out of time order, until its end).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "libs/slg/byte_stream.h"
#include "libs/slg/text_encoding.h"

namespace slg {

struct Report {
  std::string error;                  // where and what went wrong; empty on success
  std::vector<std::string> warnings;  // things passed over without losing what a player hears
  bool output_failed = false;         // the error is the sink's: the output could not be written
};

// Whether a file beginning with these bytes is an SMF (it starts with "MThd").
bool looks_like_smf(std::string_view first_bytes);

// How many of a file's first bytes why_not_an_smf looks at.
inline constexpr size_t kKindBytes = 12;
// Why a file beginning with these bytes (its first kKindBytes, or all of a shorter one) is not
// an SMF, for a message: "it is empty", "it is a RIFF MIDI file (RMID), which holds its SMF in a
// chunk of its own", "it is SLG text", or "it does not begin with \"MThd\""; empty for an SMF.
std::string why_not_an_smf(std::string_view first_bytes);

// The texts of the SLG text are in `encoding` (text_encoding.h) either way. `threads` above 1:
// the work is spread over about that many threads of the pool (libs/pool) besides this one: the
// next track read while one is written, the batches of long tracks formatted side by side, a
// text's track blocks compiled side by side (blocks_side_by_side.h). The same bytes, and the same
// report, come out.
bool smf_to_slg(ByteSource& in, ByteSink& out, Report* report,
                TextEncoding encoding = TextEncoding::kShiftJis, int threads = 1);
bool slg_to_smf(ByteSource& in, ByteSink& out, Report* report,
                TextEncoding encoding = TextEncoding::kShiftJis, int threads = 1);

}  // namespace slg
