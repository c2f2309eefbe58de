// The check that opens the merge: the headers of the inputs' SLG texts, a verdict on each, and the
// reference format and timebase of the merged file.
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

// Reads the header of every input's SLG text in order, tells the verdicts and settles the
// reference; an input whose marked file is gone is told as gone. Changes nothing on disk.
MergeCheck check_formats(const AppState& state, UserTalk& talk);

}  // namespace quon
