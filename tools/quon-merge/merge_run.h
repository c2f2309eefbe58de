// One run of quon-merge: the files given are linked under short names into a private work
// directory, converted, checked, dissolved and linked there as the full screen does it in the
// listed directory, and only the finished SMF (and the text, when kept) is copied out to its
// place, through a temporary file renamed into place. The user's files are never written.
#pragma once

#include "merge_options.h"

namespace quon {

// Returns the exit status: 0 when the merged SMF was written (or the plan printed), 1 when the
// merge failed, with its message on standard error.
int run_merge(const MergeOptions& options, const char* program_path);

}  // namespace quon
