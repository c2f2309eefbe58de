// Reading a song whole, from a file or standard input, with a bound on its size: the formats of
// the older sequencers are small, so a huge file is none of them and is refused unread.
#pragma once

#include <cstdint>
#include <string>

namespace converter {

// The whole of the file at `path`, or of standard input for "-", into `data`. False with
// `error` set ("is a directory", "is not a plain file", "is too large for a song of these
// formats", or the system's message) when it cannot be read or is larger than `largest` bytes.
bool read_song_file(const std::string& path, uint64_t largest, std::string& data,
                    std::string& error);

}  // namespace converter
