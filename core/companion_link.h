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

#include "core/app_state.h"
#include "host/companion_transport.h"

constexpr int kWordBlockLength = 13;
constexpr int kTextFieldCount = 37;
constexpr int kRestoreTextRoom = 3000;  // the most text a restore takes back

// Function numbers of the companion's services.
enum CompanionService : uint8_t {
  kServiceHome = 0x01,
  kServiceCommand = 0x02,
  kServiceMarkedFiles = 0x03,
  kServiceSaveWords = 0x04,
  kServiceSaveTexts = 0x05,
  kServiceGiveWords = 0x06,
  kServiceGiveTexts = 0x07,
};

// Words 1-8 the switches in travelling order, 9 current_drive, 10 drive_count, 11 mask_index,
// 12 the cursor row, 13 the cursor index (here at indices 0..12).
using WordBlock = std::array<uint16_t, kWordBlockLength>;

// Fields 1-37 (here at indices 0..36): temp_dir, the filer, editor and return commands, the four
// tool commands, command_words 0-9, drive_paths of current_drive, file_mask, mask_slots 1-10,
// trimmed_masks 6-10, the cursor entry's name, merged_name.
using TextFields = std::array<std::string, kTextFieldCount>;
using FieldLengths = std::array<uint16_t, kTextFieldCount>;

WordBlock word_block_of(const AppState& state, int cursor_row, int cursor_index);
// Takes the words back. A current_drive outside 1..26 (a companion that saved nothing yet gives
// zeros) is not taken: it could not name a drive.
void take_word_block(AppState& state, const WordBlock& words, int16_t& cursor_row,
                     int16_t& cursor_index);

// Field 19 is empty when current_drive names no drive.
TextFields text_fields_of(const AppState& state, std::string_view entry_name);
// Field 19 goes to drive_paths of the current_drive already taken back, and only when that names
// a drive; field 37 replaces merged_name only when it is not empty.
void take_text_fields(AppState& state, const TextFields& fields, std::string& entry_name);

// The fields joined without separators and their lengths (a field is cut at 65535 bytes, the
// most a length word holds).
void join_text_fields(const TextFields& fields, FieldLengths& lengths, std::string& text);
// The fields cut out of `text` by the lengths, in order from its first byte; fields that run
// past its end come back shorter or empty.
TextFields cut_text_fields(const FieldLengths& lengths, std::string_view text);
// What a restore cuts from: a buffer of kRestoreTextRoom blanks with the received text over its
// start (more than fits is dropped).
std::string restore_buffer(std::string_view received);

// The locate step over a way to read vector v's handler head (false: no handler there).
// Returns the vector, 0 when none carries the tag, or -1 when a handler of another interface
// version was met first.
int find_companion_vector(std::string_view tag,
                          const std::function<bool(int vector, HandlerHead& head)>& read_head);

// The companion's home directory goes in front of config_path; command_words[0] becomes that
// directory followed by "quon.com", in upper case.
void query_home(AppState& state);

// Saves the working state into the companion, hands it the command line and the marked files
// (selection.count of them, from list_text), clears the screen and ends the program.
[[noreturn]] void hand_over(AppState& state, std::string_view command_line,
                            std::string_view entry_name, int cursor_index, int cursor_row);

// Brings back the state last saved, with the text display switched off (the filer switches it on
// once it has drawn). Before anything was saved, file_mask comes back empty: a fresh start.
void restore(AppState& state, std::string& entry_name, int16_t& cursor_index, int16_t& cursor_row);
