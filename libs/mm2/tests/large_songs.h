// Large songs of each format of the MM2 group for speed trials, of about a given size: every track
// full of notes with their commands, repeats and a rhythm part where the format has them.
#pragma once

#include <cstddef>
#include <string>

namespace mm2_testing {

// `repeated` of every 16 bars lie in a repeat of two passes (16: the whole song plays twice).
std::string large_mmc(size_t bytes, int repeated = 8);
std::string large_mm2(size_t bytes);
std::string large_eseq(size_t bytes);

}  // namespace mm2_testing
