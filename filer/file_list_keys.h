// The file list's keys: what one key string does on the screen, and how the screen ends.
#pragma once

#include <string>
#include <string_view>

#include "core/app_state.h"
#include "filer/file_list_screen.h"

namespace quon {

enum class FileListStep {
  kGoOn,      // the key loop goes on
  kProcess,   // filter_processable kept a file: the main loop converts and merges
  kHandOver,  // a command for the companion: hand it over and end the program
  kQuit,      // the main menu's quit: the screen is cleared, end the program
};

// What a hand-over gives the companion: the host command line and where the cursor stood.
struct HandOverRequest {
  std::string command_line;
  std::string entry_name;
  int cursor_index = 0;
  int cursor_row = 0;
};

// Acts on one key string as the file list's table says (the cursor bar is already painted back).
FileListStep act_on_key(AppState& state, FileListScreen& screen, std::string_view key,
                        HandOverRequest& request);

// The 8.3 layout (12 columns) of a directory name taken from a path.
std::string entry_name_field(std::string_view name);

}  // namespace quon
