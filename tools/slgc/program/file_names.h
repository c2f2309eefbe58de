// File names as the DOS-minded caller gives them: found without regard to letter case, and the
// name of the output made from that of the input.
#pragma once

#include <string>

namespace slg {

// The path of the entry in the directory of `path` whose name equals its last component without
// regard to the case of ASCII letters: the exact name when that exists, else the first match in
// byte order. Empty when there is none.
std::string find_ignoring_case(const std::string& path);

// The directory part of a path with its last "/" ("sub/" of "sub/a.mid"), empty when it has none.
std::string directory_of(const std::string& path);

// The input's path with its extension replaced by "MID" (to_smf) or "SLG", each letter in the
// case of the input extension's letter at that place (the last one where the extension is
// shorter; the base name's case when there is no extension): "song.mid" gives "song.slg".
std::string output_path_for(const std::string& input_path, bool to_smf);

}  // namespace slg
