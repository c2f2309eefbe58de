// The merge from the check to the completion, one sequence for both front ends: the full screen
// runs it as a step of its main loop, quon-merge on the inputs of its command line. They differ
// only in their talk and in how they gather the inputs.
#pragma once

#include <string>

#include "convert/user_talk.h"
#include "core/app_state.h"
#include "merge/merge_completion.h"
#include "merge/merge_entry.h"
#include "merge/merge_options.h"

namespace quon {

// How far a merge came.
enum class MergeEnd {
  kSwitchedOff,   // the merger switch is not on: nothing was shown or read
  kDeclined,      // the user did not go on after the check (aborted is set); nothing was changed
  kNothingFound,  // no input has its SLG text
  kStopped,       // aborted between dissolving and linking; the pieces are discarded
  kFailed,        // a text could not be dissolved or linked: told, pieces discarded, aborted set
  kLinked,        // stop_after_linking: the arrange form is written
  kCompleted,     // the completion ran; `completion` says how it went
};

struct MergeResult {
  MergeEnd end = MergeEnd::kSwitchedOff;
  MergeCompletion completion = MergeCompletion::kNoText;
  std::string failure;    // kFailed: the line the talk was told
  std::string base_name;  // the text that went to the completion (or was linked), with its "."
  MergeCheck check;       // the entries as the merge left them
};

// With two or more texts found: dissolving, linking and completion; with one, completion on that
// text alone. A step that cannot be done is told through the talk, leaves no pieces and sets
// `aborted`.
MergeResult merge_checked_texts(AppState& state, UserTalk& talk, MergeCheck check,
                                const MergeOptions& options = {});

// The merge step of a run: nothing unless the merger switch is on; the check, the question
// whether to go on (no or escape sets `aborted`), and merge_checked_texts.
MergeResult merge_selection(AppState& state, UserTalk& talk, const MergeOptions& options = {});

}  // namespace quon
