// The entry of the merge: the headers of the selected files' SLG texts, the reference format and
// timebase, the question whether to go on, and from there dissolving, linking and completion.
#pragma once

#include <string_view>

#include "convert/user_talk.h"
#include "core/app_state.h"
#include "merge/merge_entry.h"

namespace quon {

// The format type and timebase of an SLG text's header (0 where none is found); reading stops at
// the timebase line. False when the file cannot be opened.
bool read_slg_header(const AppState& state, std::string_view file_name, int& format_type,
                     int& timebase);

// Reads the header of every selected file's SLG text in selection order, gives the verdicts and
// settles the reference.
MergeCheck check_merge_texts(const AppState& state, UserTalk& talk);

// With two or more texts found: dissolving, linking and completion; with one, completion on that
// text alone. A step that cannot be done is told through the talk, leaves no pieces and sets
// `aborted`.
void merge_checked_texts(AppState& state, UserTalk& talk, MergeCheck& check);

// Does nothing unless the merger switch is on. Checks, asks, and merges when the user agrees;
// sets `aborted` when the user declines or the merge cannot go on.
void check_formats(AppState& state, UserTalk& talk);

}  // namespace quon
