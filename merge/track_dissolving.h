// Track dissolving: every recorded file's SLG text cut into one piece per track (formats 1 and 2)
// or per MIDI channel (format 0) in the work directory, its ticks rescaled to the reference
// timebase; SLG texts that this run made are deleted once they are dissolved.
#pragma once

#include <cstdint>
#include <string>

#include "base/outcome.h"
#include "convert/user_talk.h"
#include "core/app_state.h"
#include "libs/pool/work_limits.h"
#include "merge/merge_entry.h"
#include "merge/merge_options.h"

namespace quon {

// Fills last_measure and beat_state of the entries and check.highest_track, and the entries'
// facts when the options need them. A format 0 file is split by channel, unless the merged file
// is to be one track: then its track stays whole. An empty merged_name sets `aborted` and touches
// nothing. Fails when a piece cannot be written; the SLG texts are then all still there.
Outcome dissolve_tracks(AppState& state, UserTalk& talk, MergeCheck& check,
                        const MergeOptions& options = {});

// Where files are dissolved side by side (MergeOptions::dissolving_threads above 1), the track
// blocks of a large file of format 1 or 2 are split over threads too, on the processors the
// threads for files leave: the limits of that split.
struct BlockSplitLimits {
  int64_t from_bytes = pool::kSplitBlocksFrom;  // smaller files are dissolved track after track
  int most = pool::kSplitThreadsMost;  // for one file at most; beyond them the disk is the limit
  int processors = 0;                  // in all, with the threads for files; 0: the machine's
};
Outcome dissolve_tracks(AppState& state, UserTalk& talk, MergeCheck& check,
                        const MergeOptions& options, const BlockSplitLimits& split_limits);

// Deletes every piece in the work directory, of this run or of an interrupted one.
void discard_pieces(const AppState& state);

}  // namespace quon
