#include "filer/file_list_keys.h"

#include "base/find_char.h"
#include "convert/file_kinds.h"
#include "convert/tool_command.h"
#include "filer/directory_tree.h"
#include "filer/path_helpers.h"
#include "ui/drive_entry.h"
#include "ui/function_key_bar.h"
#include "ui/keyboard.h"
#include "ui/main_menu.h"
#include "ui/mask_entry.h"
#include "ui/screen_grid.h"
#include "ui/switch_panel.h"

namespace quon {

namespace {

constexpr int kSwitchPanelColumn = 42;
constexpr int kSwitchPanelRow = 2;

std::string& drive_path(AppState& state) {
  return state.drive_paths[state.current_drive];
}

void key_bar(AppState& state, int level, int command_key, std::string_view mask = {}) {
  FunctionKeyBar(level, command_key, mask, state.mask_slots, state.trimmed_masks, state.mask_index);
}

std::string fitted(std::string_view text, size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

std::string without_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// The marked files in marking order, as the conversion and the merge take them: from here on
// nothing looks at the listing or the marks.
void hand_on_marks(AppState& state) {
  state.inputs.clear();
  for (int i = 1; i <= state.selection.count && i <= kSelectionLimit; ++i) {
    const int entry = state.selection.entries[i];
    std::string_view line = list_line(state, entry);
    EngineInput input;
    input.base_name = without_trailing_blanks(line.substr(0, 8));
    input.extension = line.size() > 9 ? without_trailing_blanks(line.substr(9, 3)) : "";
    input.shown_name = listed_name(state.list_text, entry);
    state.inputs.push_back(std::move(input));
  }
}

FileListStep start_processing(AppState& state, FileListScreen& screen) {
  hand_on_marks(state);
  if (filter_processable(state) == Processable::kSomeLeft) {
    apply_drive_path(state, state.current_drive, drive_path(state));
    return FileListStep::kProcess;
  }
  clear_marks(state, screen);
  draw_page(state, screen);
  return FileListStep::kGoOn;
}

FileListStep hand_over_command(AppState& state, FileListScreen& screen,
                               const std::string& template_text, HandOverRequest& request) {
  if (template_text.empty()) return FileListStep::kGoOn;
  SelectionList& selection = state.selection;
  if (selection.count >= 0) {
    if (selection.count == 0 && !is_file_line(screen, screen.cursor)) return FileListStep::kGoOn;
    if (selection.count > state.max_handover) selection.count = state.max_handover;
  } else {
    selection.count = 0;  // the F key: the line under the cursor, whatever it is
  }
  request.cursor_row = screen.cursor - screen.top;
  request.entry_name = std::string(list_line(state, screen.cursor).substr(0, 12));
  request.cursor_index = screen.cursor;
  apply_drive_path(state, state.current_drive, drive_path(state));
  request.command_line = build_host_command(state, selection.count, template_text,
                                            drive_path(state), request.entry_name);
  return FileListStep::kHandOver;
}

void enter_directory(AppState& state, FileListScreen& screen) {
  std::string_view line = list_line(state, screen.cursor);
  std::string& path = drive_path(state);
  if (line.substr(0, 2) == "..") {
    std::string parent = path.substr(0, path.empty() ? 0 : path.size() - 1);
    int k = FindChar(parent, '\\', 255);
    if (k > 0) {
      screen.entry_name = entry_name_field(std::string_view(parent).substr(k, 12));
      path = parent.substr(0, k);
    }
  } else {
    path += listed_name(state.list_text, screen.cursor) + "\\";
  }
  list_files(state, screen);
}

void change_drive(AppState& state, FileListScreen& screen, int drive) {
  apply_drive_path(state, state.current_drive, drive_path(state));
  if (drive > state.drive_count) return;
  state.current_drive = drive;
  load_drive_path(state, drive, drive_path(state));
  list_files(state, screen);
}

void choose_drive(AppState& state, FileListScreen& screen) {
  apply_drive_path(state, state.current_drive, drive_path(state));
  key_bar(state, 2, 1);
  int result = DriveEntry(state.drive_count, state.current_drive, state.line_input_active);
  key_bar(state, 2, 0);
  if (result != 0) return;
  load_drive_path(state, state.current_drive, drive_path(state));
  list_files(state, screen);
}

void choose_mask(AppState& state, FileListScreen& screen) {
  key_bar(state, 2, 5);
  if (MaskEntry(state.file_mask, state.line_input_active) == 0) {
    key_bar(state, 0, 0, state.file_mask);
    list_files(state, screen);
  } else {
    key_bar(state, 2, 0);
  }
}

void take_remembered_mask(AppState& state, FileListScreen& screen, int code) {
  state.mask_index = code - kMaskKeyCodeOffset;
  state.file_mask = state.trimmed_masks[state.mask_index];
  key_bar(state, 2, 0);
  list_files(state, screen);
}

FileListStep act_on_special_key(AppState& state, FileListScreen& screen, int code) {
  switch (code) {
    case kKeyUp:
      move_up(state, screen);
      break;
    case kKeyDown:
      move_down(state, screen);
      break;
    case kKeyRollDown:
      page_back(state, screen);
      break;
    case kKeyRollUp:
      page_forward(state, screen);
      break;
    case kKeyLeft:
    case kKeyRight: {
      int answer = SwitchPanel(1, kSwitchPanelColumn, kSwitchPanelRow, state.switches,
                               state.merged_name, screen.switch_item, state.line_input_active);
      if (answer == kPanelQuit) return FileListStep::kQuit;
      if (answer == kPanelRun) return start_processing(state, screen);
      break;
    }
    case kKeyHome:
      mark_all_or_none(state, screen);
      draw_page(state, screen);
      break;
    default:
      break;
  }
  return FileListStep::kGoOn;
}

FileListStep act_on_editor_key(AppState& state, FileListScreen& screen, HandOverRequest& request) {
  if (screen.disk_error != 0 || !is_file_line(screen, screen.cursor) ||
      state.editor_command.empty()) {
    return FileListStep::kGoOn;
  }
  state.selection.count = 0;
  return hand_over_command(state, screen, state.editor_command, request);
}

}  // namespace

std::string entry_name_field(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return fitted(name, 12);
  return fitted(name.substr(0, dot), 8) + fitted(name.substr(dot), 4);
}

FileListStep act_on_key(AppState& state, FileListScreen& screen, std::string_view key,
                        HandOverRequest& request) {
  if (key.empty()) return FileListStep::kGoOn;
  if (key[0] == '\0') {
    return act_on_special_key(state, screen, static_cast<uint8_t>(key.back()));
  }
  int code = static_cast<uint8_t>(key[0]);
  switch (code) {
    case 13:
      if (ShiftHeld()) return act_on_editor_key(state, screen, request);
      if (screen.disk_error != 0) {
        list_files(state, screen);
      } else if (is_directory_line(screen, screen.cursor)) {
        enter_directory(state, screen);
      } else {
        return hand_over_command(state, screen, state.return_command, request);
      }
      break;
    case ' ':
      toggle_mark(state, screen);
      move_down(state, screen);
      break;
    case 27: {
      int answer = MainMenu();
      if (answer == kMenuQuit) return FileListStep::kQuit;
      if (answer == kMenuRun) return start_processing(state, screen);
      break;
    }
    case '\\': {
      std::string& path = drive_path(state);
      if (path.size() > 3) path.resize(3);
      list_files(state, screen);
      break;
    }
    case 'L':
    case 'l':
      choose_drive(state, screen);
      break;
    case 'T':
    case 't':
      if (screen.disk_error == 0 && run_tree(state, 1, 41, kCyan) == 1) list_files(state, screen);
      break;
    case 'F':
    case 'f':
      if (screen.disk_error != 0 || state.filer_command.empty()) break;
      state.selection.count = -1;
      return hand_over_command(state, screen, state.filer_command, request);
    case 'E':
    case 'e':
      return act_on_editor_key(state, screen, request);
    case 'M':
    case 'm':
      choose_mask(state, screen);
      break;
    default:
      if (code >= '1' && code <= '9') {
        change_drive(state, screen, code - '0');
      } else if (code >= 38 && code <= 42) {
        take_remembered_mask(state, screen, code);
      }
      break;
  }
  return FileListStep::kGoOn;
}

}  // namespace quon
