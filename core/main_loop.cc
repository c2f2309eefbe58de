#include "core/main_loop.h"

#include "core/command_words.h"
#include "core/companion_link.h"
#include "core/configuration.h"
#include "core/quit_key.h"
#include "filer/path_helpers.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"

namespace {

constexpr int kQuitTrap = 15;

// No saved state came back: the command line, the configuration, the drive and the masks.
void set_up_fresh_start(AppState& state) {
  split_command_words(state);
  read_configuration(state);
  read_drive_info(state);
  load_drive_path(state, state.current_drive, state.drive_paths[state.current_drive]);
  static constexpr const char* kMasks[] = {"*.mm2  ", "*.sng  ", "*.rcp  ", "*.mid  ", "*.*    "};
  for (int slot = 6; slot <= 10; ++slot) {
    state.mask_slots[slot] = kMasks[slot - 6];
    std::string trimmed = kMasks[slot - 6];
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    state.trimmed_masks[slot] = trimmed;
  }
  state.file_mask = state.trimmed_masks[10];
  state.mask_index = 10;
}

}  // namespace

void start_up(AppState& state) {
  SetKeyTrapHandler(kQuitTrap, quit_popup, &state);
  // No shift key held, and the key code of the Stop key.
  DefineKeyTrap(kQuitTrap, std::string{'\0', static_cast<char>(0x46)});
  EnableKeyTrap(kQuitTrap);
  ClearText();
  // The constants (version, signature, file names, hand-over limit) are the record's initial
  // values.
}

void run_main_pass(AppState& state, const MainSteps& steps) {
  SetScrollRegion(1, 25);
  while (!ReadKey().empty()) {
  }
  if (steps.run_file_list != nullptr) steps.run_file_list(state);
  if (steps.convert_selection != nullptr) steps.convert_selection(state);
  if (state.aborted == 0 && steps.check_formats != nullptr) steps.check_formats(state);
  state.started = 1;
}

void run_main_loop(AppState& state, const MainSteps& steps) {
  start_up(state);
  for (;;) run_main_pass(state, steps);
}

void prepare_state(AppState& state, std::string& entry_name, int16_t& cursor_index,
                   int16_t& cursor_row) {
  if (state.started == 0) restore(state, entry_name, cursor_index, cursor_row);
  if (state.file_mask.empty()) set_up_fresh_start(state);
}
