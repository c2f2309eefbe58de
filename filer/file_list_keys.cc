/*
 * Turns one key press in the file list into an action and tells the key loop how to go on.
 * act_on_key bundles the state, the screen and the request into a KeyPress, act_as picks the first
 * fitting row of kFileListKeys, and that row's function returns the FileListStep. Functions that
 * change the path, the drive or the mask have list_files build the list anew, which also empties
 * the marks. The selection count doubles as a signal: the filer and editor keys overwrite it
 * before hand_over_command reads it, so that the cursor line is taken instead of the marked files.
 */
#include "filer/file_list_keys.h"

#include "base/find_char.h"
#include "convert/file_kinds.h"
#include "convert/tool_command.h"
#include "filer/directory_tree.h"
#include "filer/drive_and_mask_keys.h"
#include "filer/path_helpers.h"
#include "ui/key_table.h"
#include "ui/keyboard.h"
#include "ui/main_menu.h"
#include "ui/screen_grid.h"
#include "ui/switch_panel.h"

namespace quon {

namespace {

constexpr int kSwitchPanelColumn = 42;
constexpr int kSwitchPanelRow = 2;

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
  // Entries count from 1. The loop stops at kSelectionLimit even when count is larger, and a count
  // of zero or less leaves inputs empty.
  for (int i = 1; i <= state.selection.count && i <= kSelectionLimit; ++i) {
    const int entry = state.selection.entries[i];
    std::string_view line = list_line(state, entry);
    EngineInput input;
    // The line starts with an 8.3 name in fixed columns: 0-7 the name, 8 the dot, 9-11 the
    // extension. "A       .MID" gives "A" and "MID".
    input.base_name = without_trailing_blanks(line.substr(0, 8));
    // substr throws when its start lies beyond the end of the text, so the length is checked
    // first.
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

// The selection count decides what is handed over. Above zero it is the marked files, at zero the
// cursor line, which must then be a file, and below zero the cursor line of any kind. An empty
// template returns before a negative count is put back to zero, so callers that set one must check
// the template themselves.
FileListStep hand_over_command(AppState& state, FileListScreen& screen,
                               const std::string& template_text, HandOverRequest& request) {
  if (template_text.empty()) return FileListStep::kGoOn;
  SelectionList& selection = state.selection;
  if (selection.count >= 0) {
    if (selection.count == 0 && !is_file_line(screen, screen.cursor)) return FileListStep::kGoOn;
    // Cutting the count keeps the files marked first: with 250 marked and a limit of 200, entries
    // 1 to 200 stay.
    if (selection.count > state.max_handover) selection.count = state.max_handover;
  } else {
    selection.count = 0;  // the F key: the line under the cursor, whatever it is
  }
  // Counted from 0 at the window's top, the form in which find_named_entry subtracts it again:
  // cursor 12 with top 5 gives 7, and 12 - 7 restores top 5.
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
    // The closing backslash goes first, so that the search meets the one before the last
    // directory. "C:\SONGS\OLD\" becomes "C:\SONGS\OLD", k is 9, the name is "OLD" and the path
    // "C:\SONGS\". FindChar also passes over a double-byte character whose second byte equals a
    // backslash, which a plain byte search would not.
    std::string parent = path.substr(0, path.empty() ? 0 : path.size() - 1);
    int k = FindChar(parent, '\\', 255);
    if (k > 0) {
      // Must have the 12-column form, because find_named_entry compares it with the start of each
      // line; this puts the cursor on the directory just left.
      screen.entry_name = entry_name_field(std::string_view(parent).substr(k, 12));
      path = parent.substr(0, k);
    }
  } else {
    // The path has to end in a backslash, since list_files appends the mask directly to it. The
    // name is read here, before list_files writes new lines over the old ones.
    path += listed_name(state.list_text, screen.cursor) + "\\";
  }
  list_files(state, screen);
}

// One key as the table's rows see it: what they work on, and the key's code (which digit, which
// mask key).
struct KeyPress {
  AppState& state;
  FileListScreen& screen;
  HandOverRequest& request;
  // Set by act_as to the key whose row is running, which need not be the key typed: after Space
  // has marked a file, line_down runs with the code of Down.
  uint8_t code;
};

using FileListKey = KeyRow<KeyPress, FileListStep>;

// A key that acts as another key does.
FileListStep act_as(KeyPress& press, KeyCode key);

FileListStep move_by(void (*move)(const AppState&, FileListScreen&), KeyPress& press) {
  move(press.state, press.screen);
  return FileListStep::kGoOn;
}
FileListStep line_up(KeyPress& press) {
  return move_by(move_up, press);
}
FileListStep line_down(KeyPress& press) {
  return move_by(move_down, press);
}
FileListStep one_page_back(KeyPress& press) {
  return move_by(page_back, press);
}
FileListStep one_page_forward(KeyPress& press) {
  return move_by(page_forward, press);
}

FileListStep switch_settings(KeyPress& press) {
  AppState& state = press.state;
  // Answers other than quit and run lead back to the list with the selection kept.
  int answer = SwitchPanel(1, kSwitchPanelColumn, kSwitchPanelRow, state.switches,
                           state.merged_name, press.screen.switch_item, state.line_input_active);
  if (answer == kPanelQuit) return FileListStep::kQuit;
  if (answer == kPanelRun) return start_processing(state, press.screen);
  return FileListStep::kGoOn;
}

FileListStep mark_all(KeyPress& press) {
  mark_all_or_none(press.state, press.screen);
  draw_page(press.state, press.screen);
  return FileListStep::kGoOn;
}

// Only files take a mark, but the step down follows on any line, so Space on a directory just
// moves on. On the last line the cursor stays.
FileListStep mark_and_step_down(KeyPress& press) {
  toggle_mark(press.state, press.screen);
  // The row shows its new mark at once, not only when the cursor comes back to it.
  hide_cursor(press.screen);
  return act_as(press, {true, kKeyDown});
}

FileListStep list_again(KeyPress& press) {
  list_files(press.state, press.screen);
  return FileListStep::kGoOn;
}

FileListStep into_directory(KeyPress& press) {
  enter_directory(press.state, press.screen);
  return FileListStep::kGoOn;
}

// Going through the table keeps editor_possible in force: Shift+Enter on a directory does nothing
// and does not enter it.
FileListStep as_editor_key(KeyPress& press) {
  return act_as(press, {false, 'e'});
}

FileListStep hand_over_to_return(KeyPress& press) {
  return hand_over_command(press.state, press.screen, press.state.return_command, press.request);
}

FileListStep hand_over_to_filer(KeyPress& press) {
  // filer_possible has already ruled out an empty filer_command, so hand_over_command gets as far
  // as resetting this value.
  press.state.selection.count = -1;  // the line under the cursor, whatever it is
  return hand_over_command(press.state, press.screen, press.state.filer_command, press.request);
}

FileListStep hand_over_to_editor(KeyPress& press) {
  press.state.selection.count = 0;  // the cursor file alone
  return hand_over_command(press.state, press.screen, press.state.editor_command, press.request);
}

FileListStep main_menu(KeyPress& press) {
  int answer = MainMenu();
  if (answer == kMenuQuit) return FileListStep::kQuit;
  if (answer == kMenuRun) return start_processing(press.state, press.screen);
  return FileListStep::kGoOn;
}

FileListStep to_root(KeyPress& press) {
  std::string& path = drive_path(press.state);
  // Three characters are the root: "C:\SONGS\" becomes "C:\". At the root already, the key still
  // reads the directory again.
  if (path.size() > 3) path.resize(3);
  return list_again(press);
}

FileListStep drive_of_digit(KeyPress& press) {
  // '4' - '0' is 4, drive D. A digit beyond the last drive leaves the list as it stands.
  if (change_drive(press.state, press.code - '0')) list_files(press.state, press.screen);
  return FileListStep::kGoOn;
}

FileListStep drive_of_entry(KeyPress& press) {
  if (choose_drive(press.state)) list_files(press.state, press.screen);
  return FileListStep::kGoOn;
}

FileListStep directory_tree(KeyPress& press) {
  if (run_tree(press.state, 1, 41, kCyan) == 1) list_files(press.state, press.screen);
  return FileListStep::kGoOn;
}

FileListStep mask_of_entry(KeyPress& press) {
  if (choose_mask(press.state)) list_files(press.state, press.screen);
  return FileListStep::kGoOn;
}

FileListStep remembered_mask(KeyPress& press) {
  take_remembered_mask(press.state, press.code);
  return list_again(press);
}

// Shift is not part of the key string, so the keyboard is asked for it.
bool shift_pressed(const KeyPress&) {
  return ShiftPressed();
}
bool disk_unreadable(const KeyPress& press) {
  return press.screen.disk_error != 0;
}
bool disk_readable(const KeyPress& press) {
  return press.screen.disk_error == 0;
}
bool on_directory(const KeyPress& press) {
  return is_directory_line(press.screen, press.screen.cursor);
}
bool filer_possible(const KeyPress& press) {
  return disk_readable(press) && !press.state.filer_command.empty();
}
// Checked before hand_over_to_editor runs, because that function zeroes the selection count at
// once; a refusal after that would leave marked lines with an empty selection.
bool editor_possible(const KeyPress& press) {
  return disk_readable(press) && is_file_line(press.screen, press.screen.cursor) &&
         !press.state.editor_command.empty();
}

// Rows for one key are tried from the top; a key without a row, or whose rows' conditions all
// fail, does nothing. F1-F5 type the command letters, F6-F10 the mask keys.
constexpr FileListKey kFileListKeys[] = {
    {OnSpecial(kKeyUp), nullptr, line_up},
    {OnSpecial(kKeyDown), nullptr, line_down},
    {OnSpecial(kKeyRollDown), nullptr, one_page_back},
    {OnSpecial(kKeyRollUp), nullptr, one_page_forward},
    {OnSpecial(kKeyLeft), nullptr, switch_settings},
    {OnSpecial(kKeyRight), nullptr, switch_settings},
    {OnSpecial(kKeyHome), nullptr, mark_all},
    {OnByte(kKeyEnter), shift_pressed, as_editor_key},
    {OnByte(kKeyEnter), disk_unreadable, list_again},
    {OnByte(kKeyEnter), on_directory, into_directory},
    {OnByte(kKeyEnter), nullptr, hand_over_to_return},
    {OnByte(' '), nullptr, mark_and_step_down},
    {OnByte(kKeyEscape), nullptr, main_menu},
    {OnByte('\\'), nullptr, to_root},
    {OnBytes('1', '9'), nullptr, drive_of_digit},
    {OnLetter('L'), nullptr, drive_of_entry},
    {OnLetter('T'), disk_readable, directory_tree},
    {OnLetter('F'), filer_possible, hand_over_to_filer},
    {OnLetter('E'), editor_possible, hand_over_to_editor},
    {OnLetter('M'), nullptr, mask_of_entry},
    {OnBytes(kFirstMaskKeyCode, kLastMaskKeyCode), nullptr, remembered_mask},
};

// A nullptr condition holds for every press, so Enter's unconditional row has to stay below its
// Shift, disk and directory rows. Row functions may call back in here for another key, as Space
// does for Down; a row leading back to its own key would never return.
FileListStep act_as(KeyPress& press, KeyCode key) {
  press.code = key.code;
  if (const FileListKey* row = FindKeyRow(kFileListKeys, key, press)) return row->act(press);
  return FileListStep::kGoOn;
}

}  // namespace

std::string entry_name_field(std::string_view name) {
  // Splits at the first dot, which goes into the four-column extension: "DIRECTRY.D1" becomes
  // "DIRECTRY" and ".D1 ", while "OLD" is simply filled up to 12 columns.
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return fitted(name, 12);
  return fitted(name.substr(0, dot), 8) + fitted(name.substr(dot), 4);
}

FileListStep act_on_key(AppState& state, FileListScreen& screen, std::string_view key,
                        HandOverRequest& request) {
  if (key.empty()) return FileListStep::kGoOn;
  KeyPress press{state, screen, request, 0};
  return act_as(press, CodeOfKey(key));
}

}  // namespace quon
