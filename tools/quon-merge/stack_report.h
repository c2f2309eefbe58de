// What a merge of stacked songs has to say of each song (--stack): the tempo and meter events of
// its own that are left out, the channels it was moved to, and those for which no channel was
// left. The merge in memory and the merge of texts place the songs alike, so they say the same.
#pragma once

#include <string>
#include <vector>

#include "core/engine_input.h"
#include "merge/merge_entry.h"

namespace quon {

// "its channels move: 1 to 3, 2 to 4", or empty.
std::string moved_channels_text(const SongPlacement& placement);
// "no channel was left for its channel 10; it stays on it", or empty.
std::string channels_left_text(const SongPlacement& placement);

// For each input (check's entries 1..N, `inputs` 0..N-1) for which no channel was left, a line
// "quon-merge: NAME: no channel was left ...", for the run's warnings.
std::string channels_left_lines(const MergeCheck& check, const std::vector<EngineInput>& inputs);

}  // namespace quon
