// One run of quon-merge: the files given are linked under work names into a private work
// directory and converted there, and the system's merge (merge/merge_run.h) runs on them as the
// full screen runs it in the listed directory; only the finished SMF (and the text, when kept) is
// copied out to its place, through a temporary file renamed into place. The user's files are never
// written.
#pragma once

#include "merge_command_line.h"

namespace quon {

// Returns the exit status: 0 when the merged SMF was written (or the plan printed), 1 when the
// merge failed, with its message on standard error.
int run_quon_merge(const MergeCommandLine& options, const char* program_path);

}  // namespace quon
