/*
 * Settles, on each entry to the file list, whether the settings come from the companion or are
 * built anew. An empty file mask is the sign of a fresh start, so the set-up ends by choosing one.
 */
#include "filer/prepare_state.h"

#include "core/command_words.h"
#include "core/companion_link.h"
#include "core/configuration.h"
#include "filer/path_helpers.h"

namespace quon {

namespace {

// No saved state came back: the command line, the configuration, the drive and the masks.
Outcome set_up_fresh_start(AppState& state) {
  split_command_words(state);
  if (Outcome read = read_configuration(state); !read.ok()) return read;
  // This must come before load_drive_path, which takes current_drive both as the drive to ask
  // about and as the index of the entry to fill.
  read_drive_info(state);
  load_drive_path(state, state.current_drive, state.drive_paths[state.current_drive]);
  static constexpr const char* kMasks[] = {"*.mm2  ", "*.sng  ", "*.rcp  ", "*.mid  ", "*.*    "};
  for (int slot = 6; slot <= 10; ++slot) {
    state.mask_slots[slot] = kMasks[slot - 6];
    std::string trimmed = kMasks[slot - 6];
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    state.trimmed_masks[slot] = trimmed;
  }
  // Slot 10 holds "*.*", so a fresh start lists every file.
  state.file_mask = state.trimmed_masks[10];
  state.mask_index = 10;
  return Outcome::Done();
}

}  // namespace

Outcome prepare_state(AppState& state, std::string& entry_name, int& cursor_index,
                      int& cursor_row) {
  if (!state.started) {
    if (Outcome restored = restore(state, entry_name, cursor_index, cursor_row); !restored.ok()) {
      return restored;
    }
  }
  if (state.file_mask.empty()) return set_up_fresh_start(state);
  return Outcome::Done();
}

}  // namespace quon
