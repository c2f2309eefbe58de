// Track linking: the pieces of all recorded files joined, output track by output track and file
// after file, into the arrange-form text that the merger compiles. Every piece is deleted once it
// is copied.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/outcome.h"
#include "convert/user_talk.h"
#include "core/app_state.h"
#include "merge/merge_entry.h"
#include "merge/merge_options.h"

namespace quon {

// Writes merged_name + ".SLG" in the current directory from the pieces in the work directory,
// the songs placed by the options (place_songs). Fails when the arrange form cannot be written;
// a half-written one is deleted.
Outcome link_tracks(AppState& state, UserTalk& talk, MergeCheck& check,
                    const MergeOptions& options = {});

// The positions and lengths of a file without a time signature, re-timed from units of 48 to
// the file's timebase; `ratio` is the whole ratio of the reference timebase to the file's.
// Lines with fewer than two separators stay as they are.
std::string retime_line(std::string_view line, int timebase, int64_t ratio);

}  // namespace quon
