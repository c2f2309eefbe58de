#pragma once

#include "core/app_state.h"
#include "filer/file_list_keys.h"
#include "filer/file_list_screen.h"

namespace quon {

// The filer. Returns when the user has asked for the marked files to be processed and at least
// one of them can be; the program ends inside it on quit or on a hand-over to the companion.
void run_file_list(AppState& state);

// Its parts, for the screen tests: the opening after prepare_state (key bar, switch panel, the
// first listing, the display on), and the key loop until the screen ends.
void open_file_list(AppState& state, FileListScreen& screen);
FileListStep run_file_list_keys(AppState& state, FileListScreen& screen, HandOverRequest& request);

}  // namespace quon
