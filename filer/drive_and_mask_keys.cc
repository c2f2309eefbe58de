/*
 * Carries out the drive and mask keys on the shared AppState, applying the path of the drive being
 * left before loading another's, and redraws the key bar for the keys that light it.
 */
#include "filer/drive_and_mask_keys.h"

#include "filer/path_helpers.h"
#include "ui/drive_entry.h"
#include "ui/mask_entry.h"

namespace quon {

void key_bar(AppState& state, int level, int command_key, std::string_view mask) {
  FunctionKeyBar(level, command_key, mask, state.mask_slots, state.trimmed_masks, state.mask_index);
}

bool change_drive(AppState& state, int drive) {
  apply_drive_path(state, state.current_drive, drive_path(state));
  // A drive past drive_count changes nothing here, though the current path has already been
  // applied.
  if (drive > state.drive_count) return false;
  state.current_drive = drive;
  load_drive_path(state, drive, drive_path(state));
  return true;
}

bool choose_drive(AppState& state) {
  apply_drive_path(state, state.current_drive, drive_path(state));
  key_bar(state, 2, 1);
  int result = DriveEntry(state.drive_count, state.current_drive, state.line_input_active);
  key_bar(state, 2, 0);
  if (result != 0) return false;
  // The path is looked up afresh, since current_drive may differ from what it was before the
  // entry.
  load_drive_path(state, state.current_drive, drive_path(state));
  return true;
}

bool choose_mask(AppState& state) {
  key_bar(state, 2, 5);
  if (MaskEntry(state.file_mask, state.line_input_active) != 0) {
    key_bar(state, 2, 0);
    return false;
  }
  key_bar(state, 0, 0, state.file_mask);
  return true;
}

void take_remembered_mask(AppState& state, int code) {
  // The index is the key's own number: F6 gives 6 and F10 gives 10.
  state.mask_index = code - kMaskKeyCodeOffset;
  state.file_mask = state.trimmed_masks[state.mask_index];
  key_bar(state, 2, 0);
}

}  // namespace quon
