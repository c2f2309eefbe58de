// The conversion driver: brings every input as far as the switches say, in their order. A
// foreign file becomes an SMF (base name + "MID") through its converter, an SMF becomes SLG text
// (base name + the SLG extension) through the compiler. All of it happens in the current directory
// of the DOS view; tools run through the talk, which also asks before a file is replaced.
#pragma once

#include <string>
#include <string_view>

#include "convert/user_talk.h"
#include "core/app_state.h"

namespace quon {

// Runs over state.inputs (already filtered) with one overwrite answer for the whole run.
// Sets state.aborted to false at the start and to true when the user aborts, which ends the run
// at once. An input whose SLG text this run made is marked so (text_made) when the merger is on;
// an SMF that a converter made is deleted again when the merger is on.
void convert_selection(AppState& state, UserTalk& talk);

// Only the converters, for a caller that reads their SMFs itself (quon-merge's merge in memory):
// each foreign input's converter runs as convert_selection runs it, and the SMF it makes stays
// beside it, the input marked `converted` (and `smf_made`), so that a convert_selection after
// it only compiles that SMF. Sets state.aborted as convert_selection does.
void convert_foreign_songs(AppState& state, UserTalk& talk);

// The compile step of one input: base name + "MID" to base name + the SLG extension, in
// `directory` (the current drive's path, "C:\SONGS\"). `answer` is the run's overwrite answer, in
// and out; an abort sets state.aborted.
void compile_to_slg(AppState& state, UserTalk& talk, std::string_view directory, EngineInput& input,
                    OverwriteAnswer& answer);

// Runs a tool of the conversion or the merge in the current directory, through the talk: `source`
// and `target` are the DOS names of what it reads and makes. A switched-on tool without a template
// has nothing to run; without a current directory on the host a tool would write somewhere the
// user never listed, so it does not run either (-1).
int run_tool_here(const AppState& state, UserTalk& talk, ToolStep step,
                  const std::string& command_line, std::string_view source,
                  std::string_view target);

// The drive path of the current directory, where the conversion works: the current drive's
// entry of drive_paths, or the DOS view's current directory when that entry is not set.
std::string conversion_directory(const AppState& state);

}  // namespace quon
