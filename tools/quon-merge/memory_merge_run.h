// A run of quon-merge done by the merge in memory (memory_merge.h) where it can be: when the
// shipped slgc is the compiler and the merger and neither the plan nor the merged text is asked
// for. An SMF is read as it is; a foreign song is converted first, as the merge of texts converts
// it, and the SMF its converter leaves is read; an SLG text is read as the SMF it compiles into
// where that SMF's text is the very text (as slgc writes it), so that merging the one merges the
// other. Anything else, and whatever the merge in memory leaves to the texts, goes the way of the
// texts, which tells what is to be told: the conversions made stay for it, their messages held
// until it says them where it would have.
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

// The inputs are reached through their links in the work directory `work_path`, where the
// converters run through `talk`; the steps and the tools' warnings are told to `progress`.
MemoryRun run_in_memory(const MergeCommandLine& options, AppState& state,
                        const PlainTalk::BuiltIn& steps, const WorkNames& names,
                        const std::string& work_path, PlainTalk& talk, Progress& progress,
                        MemoryWritten& written, std::string& failure);

// The SMF that an SLG text compiles into, where slgc writes that SMF's text as the very same
// bytes; empty where it does not (a text written by hand, with its own spacing or comments), or
// the text cannot be read or compiled.
std::string smf_of_own_text(const std::string& path);

}  // namespace quon
