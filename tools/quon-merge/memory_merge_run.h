// A run of quon-merge done by the merge in memory (memory_merge.h) where it can be: when the
// shipped slgc is the compiler and the merger, every input is an SMF and neither the plan nor the
// merged text is asked for. Anything else, and whatever the merge in memory leaves to the texts,
// goes the way of the texts, which tells what is to be told.
#pragma once

#include <string>

#include "core/app_state.h"
#include "merge_command_line.h"
#include "plain_talk.h"
#include "progress.h"
#include "work_names.h"

namespace quon {

enum class MemoryRun {
  kDone,      // the merged SMF is in its place
  kLeftOver,  // the merge of texts is to do the run; nothing was changed
  kFailed,    // the merged SMF could not be written: `failure` says why; nothing was written
};

// What a merge in memory wrote: songs and bars, for the line that ends the run.
struct MemoryWritten {
  size_t songs = 0;
  int64_t bars = 0;  // 0: not known
};

// The inputs are reached through their links in the work directory `work_path`; the steps and the
// tools' warnings are told to `progress`.
MemoryRun run_in_memory(const MergeCommandLine& options, const AppState& state,
                        const PlainTalk::BuiltIn& steps, const WorkNames& names,
                        const std::string& work_path, Progress& progress, MemoryWritten& written,
                        std::string& failure);

}  // namespace quon
