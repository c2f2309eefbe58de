// What the merge knows about each selected file while it runs, and the names of its files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app_state.h"

namespace quon {

// One per selection position. A file whose timebase is above 0 was recorded by the check and
// takes part in dissolving and linking.
struct MergeEntry {
  int format_type = 0;
  int timebase = 0;
  int64_t last_measure = 0;  // the largest measure met while dissolving
  int beat_state = 0;        // 0 no time signature in track 1, 1 one there, -1 linking inserted one
  bool recorded() const { return timebase > 0; }
};

// The format and timebase of the merged file: the largest over the recorded files, the format
// never below 1.
struct MergeReference {
  int format_type = 1;
  int timebase = 0;
};

// What the check hands on to the merge.
struct MergeCheck {
  std::vector<MergeEntry> entries;  // 1..N; slot 0 unused
  MergeReference reference;
  int found_count = 0;    // selected files whose SLG text exists
  int last_found = 0;     // the position of the last of them
  int highest_track = 0;  // set by dissolving: the largest track or channel met
};

// The base name of selection position `position` (1-based) followed by ".", from list_text.
std::string merge_base_name(const AppState& state, int position);
// The SLG text of a position: base name + "." + the SLG extension.
std::string merge_text_name(const AppState& state, int position);
// The arrange-form text: merged_name + "." + the SLG extension.
std::string arrange_form_name(const AppState& state);
// Whether the SLG text of a position was made by this run (a negative entry).
bool made_by_this_run(const AppState& state, int position);

}  // namespace quon
