// The name of slgc's output made from that of its input.
#pragma once

#include <string>

namespace slg {

// The input's path with its extension replaced by "MID" (to_smf) or "SLG", each letter in the
// case of the input extension's letter at that place (the last one where the extension is
// shorter; the base name's case when there is no extension): "song.mid" gives "song.slg".
std::string output_path_for(const std::string& input_path, bool to_smf);

}  // namespace slg
