// The conversion driver: brings every marked file as far as the switches say, in marking order.
// A foreign file becomes an SMF (base name + "MID") through its converter, an SMF becomes SLG text
// (base name + the SLG extension) through the compiler. All of it happens in the current directory
// of the DOS view; tools run through the talk, which also asks before a file is replaced.
#pragma once

#include <string_view>

#include "convert/file_kinds.h"
#include "convert/user_talk.h"
#include "core/app_state.h"

namespace quon {

// Runs over state.selection (already filtered) with one overwrite answer for the whole run.
// Sets state.aborted to false at the start and to true when the user aborts, which ends the run
// at once. Entries whose SLG text this run created are made negative when the merger is on; an
// SMF that a converter made is deleted again when the merger is on.
void convert_selection(AppState& state, UserTalk& talk);

// The compile step of selection entry `position` (1-based): base_name + "MID" to base_name + the
// SLG extension, in `directory` (the current drive's path, "C:\SONGS\"). `answer` is the run's
// overwrite answer, in and out; an abort sets state.aborted.
void compile_to_slg(AppState& state, UserTalk& talk, std::string_view directory,
                    std::string_view base_name, int position, int& answer);

// The drive path of the current directory, where the conversion works: the current drive's
// entry of drive_paths, or the DOS view's current directory when that entry is not set.
std::string conversion_directory(const AppState& state);

}  // namespace quon
