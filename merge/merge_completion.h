// Merge completion: the merger (the compiler tool's program) turns the text into the SMF of the
// same base name; the completion screen asks whether the text is kept.
#pragma once

#include <string_view>

#include "convert/user_talk.h"
#include "core/app_state.h"

namespace quon {

enum class MergeCompletion {
  kNoMerger,   // no compile command, or its program is missing: nothing shown
  kNoText,     // the text file is not there: nothing shown
  kCancelled,  // the user cancelled at the overwrite question: nothing changed
  kPassed,     // the user chose not to replace the existing SMF
  kWritten,    // the merger wrote the SMF
  kFailed,     // the merger failed or wrote nothing; the text is kept
};

// `directory` is the current drive path, `base_name` the text's base name followed by ".".
// `text_is_ours`: the text was made by this run and may be deleted when the user does not keep
// it; a text the user had is never deleted.
MergeCompletion complete_merge(AppState& state, UserTalk& talk, std::string_view directory,
                               std::string_view base_name, bool text_is_ours);

}  // namespace quon
