// The system's side of the link to the resident companion: its home directory, the hand-over of
// a command with the working state, and the state brought back on the next start.
//
// Every operation finds the companion afresh: vectors 255 down to 1, the first whose handler
// carries the tag wins; a handler with the product's four characters and another version stops
// the program, as does finding none. The blocks travel in the layouts below, which are also
// those of the companion's memory.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/companion_wire.h"
#include "base/outcome.h"
#include "core/app_state.h"
#include "host/companion_transport.h"

namespace quon {

WordBlock word_block_of(const AppState& state, int cursor_row, int cursor_index);
// Takes the words back. A current_drive outside 1..26 (a companion that saved nothing yet gives
// zeros) is not taken: it could not name a drive.
void take_word_block(AppState& state, const WordBlock& words, int& cursor_row, int& cursor_index);

// Field 19 is empty when current_drive names no drive.
TextFields text_fields_of(const AppState& state, std::string_view entry_name);
// Field 19 goes to drive_paths of the current_drive already taken back, and only when that names
// a drive; field 37 replaces merged_name only when it is not empty.
void take_text_fields(AppState& state, const TextFields& fields, std::string& entry_name);

// The companion's home directory goes in front of config_path; command_words[0] becomes that
// directory followed by "quon.com", in upper case. Each operation fails with the line to show
// when no companion, or one of another version, is found.
Outcome query_home(AppState& state);

// Saves the working state into the companion, hands it the command line and the marked files
// (selection.count of them, from list_text). The caller ends the program then: the companion runs
// the command once the system is gone.
Outcome hand_over(AppState& state, std::string_view command_line, std::string_view entry_name,
                  int cursor_index, int cursor_row);

// Brings back the state last saved, with the text display switched off (the filer switches it on
// once it has drawn). Before anything was saved, file_mask comes back empty: a fresh start.
Outcome restore(AppState& state, std::string& entry_name, int& cursor_index, int& cursor_row);

}  // namespace quon
