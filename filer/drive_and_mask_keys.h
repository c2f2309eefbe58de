// The drive and mask keys that the file list and the directory tree share. Each does the key's
// work up to what the screen then shows anew, which is the screen's own (the file list lists,
// the tree scans); the answer says whether there is something new to show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/app_state.h"
#include "ui/function_key_bar.h"

namespace quon {

// What F6-F10 type: "&" to "*".
constexpr uint8_t kFirstMaskKeyCode = 6 + kMaskKeyCodeOffset;
constexpr uint8_t kLastMaskKeyCode = 10 + kMaskKeyCodeOffset;

// The path of the current drive, as the filer keeps it ("A:\X\").
inline std::string& drive_path(AppState& state) {
  return state.drive_paths[state.current_drive];
}

// The function-key bar over the AppState's mask history (levels as FunctionKeyBar has them).
void key_bar(AppState& state, int level, int command_key, std::string_view mask = {});

// A digit: the drive being left gets its path applied to the machine; a drive within drive_count
// becomes the current one, its path loaded. True when it did.
bool change_drive(AppState& state, int drive);

// L (F1): the drive entry, with F1 lit on the bar while it is open. True when a drive was chosen
// (it may be the current one) and its path loaded.
bool choose_drive(AppState& state);

// M (F5): the mask entry, with F5 lit while it is open. True when the mask was replaced; the new
// mask has joined the history and its key is lit.
bool choose_mask(AppState& state);

// F6-F10 (kFirstMaskKeyCode..kLastMaskKeyCode): the mask that key remembers becomes the mask.
void take_remembered_mask(AppState& state, int code);

}  // namespace quon
