// How many bars an SMF takes, as slgc counts them when it writes its text: the bar that holds the
// latest end of its tracks, an end on a bar line closing the bar before it, in the meters of its
// first track. What the plan and the end of a merge tell is the merged file's own length so.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace quon {

// Reads the SMF at `path` once, holding no more than a buffer of it. False when it cannot be read
// or is no SMF slgc would read.
bool smf_bars(const std::string& path, int64_t& bars);
// The same of an open file, from its current place.
bool smf_bars(std::FILE* file, int64_t& bars);

}  // namespace quon
