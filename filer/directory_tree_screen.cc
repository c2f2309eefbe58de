/*
 * Draws the directory tree over the file list and runs its key loop until a key leaves it. scan
 * fills the shared TreeScreen from the drive and places the window, draw_page and scroll_in put
 * its lines in the upper box, and update_check_window lists the files under the cursor in the
 * lower one. Each round of run_tree underlines the cursor's row, derives tree_path from the
 * cursor, refreshes the check window, waits for a key, takes the underline off and acts. The key
 * functions answer with a Leave value, which decides whether the loop goes on and how much of the
 * saved screen comes back.
 */
#include <algorithm>
#include <string>

#include "base/sjis.h"
#include "convert/command_template.h"
#include "convert/tool_command.h"
#include "core/companion_link.h"
#include "core/program_end.h"
#include "filer/directory_tree.h"
#include "filer/drive_and_mask_keys.h"
#include "filer/list_window.h"
#include "filer/listing.h"
#include "filer/path_helpers.h"
#include "ui/key_table.h"
#include "ui/keyboard.h"
#include "ui/screen_grid.h"
#include "ui/screen_text.h"
#include "ui/text_output.h"

namespace quon {

namespace {

// The tree box: inner rows 3-16, columns 2-44; the file check window: inner rows 19-23.
constexpr int kBoxInnerWidth = 43;
constexpr int kWindowRows = 14;
constexpr int kFirstRow = 3;
constexpr int kLastRow = kFirstRow + kWindowRows - 1;
constexpr int kLineColumn = 3;
constexpr int kLineRoom = 42;  // columns 3-44
// Five rows of three names fill the check window.
constexpr int kCheckLimit = 15;
constexpr int kCheckRow = 19;
// One past the last table entry, so the overflow line can be an ordinary cursor position without
// hiding a directory.
constexpr int kOverflowIndex = kTreeLimit + 1;

// State of one visit to the tree. Lines top to bottom are in the window and the cursor stays among
// them, all counted from 1 like the table's entries.
struct TreeScreen {
  TreeTable table;
  // count is the number of lines, not of directories: with the overflow line it is 1001 while
  // table.count is 1000.
  int count = 0, top = 1, bottom = 1, cursor = 1;
  // The entry of the drive's current directory, shown reversed; 1 when its path is not in the
  // tree, 0 when the table holds only the root.
  int current_entry = 0;
  std::string tree_path;
  int saved_drive = 0;
  std::string saved_mask;
  // Used twice: scan reads the drive's error from it, then update_check_window clears it and
  // leaves the listing's error there for Enter's condition.
  int error_flag = 0;
  // 0 for no message line, 1 on an unreadable drive, kOverflowIndex after a full table. It is the
  // last line whenever it is set.
  int message_index = 0;
  int message_colour = kWhite;
  std::string check_text;
  std::array<int, kCheckLimit> check_codes{};
};

void write_at(int row, int column, std::string_view text) {
  MoveCursor(row, column);
  WriteText(text);
}

// A text cut to `room` bytes without splitting a double-byte character.
std::string_view clipped(std::string_view text, int room) {
  if (static_cast<int>(text.size()) <= room) return text;
  size_t end = 0;
  while (end < text.size()) {
    // A double-byte character that would only half fit is dropped whole: with room 42 and 41 bytes
    // used, the text ends at 41.
    size_t next = end + (is_text_lead_byte(static_cast<uint8_t>(text[end])) ? 2 : 1);
    if (next > static_cast<size_t>(room)) break;
    end = next;
  }
  return text.substr(0, end);
}

// The message line that stands in the list: the overflow line after the last directory shown, or
// the unreadable drive's line in place of the root.
std::string message_text(const TreeScreen& s) {
  if (s.message_index == kOverflowIndex) {
    return "    " + ScreenText("------ exist more dir's ... ------");
  }
  return "          " + ScreenText("can't read disk !!");
}

// Line i of the window's list: the message line where it stands, else the tree line, cut to the
// box (a tree deeper than twenty levels would run past it).
void write_line(const TreeScreen& s, int i, int row) {
  if (i == s.message_index) {
    write_at(row, kLineColumn, message_text(s));
  } else {
    write_at(row, kLineColumn, clipped(tree_line(s.table, i), kLineRoom));
  }
}

void show_path_row(const std::string& path) {
  // The label takes 7 columns, so 72 more end at column 79 of the row.
  std::string shown = shorten_path(path, 72);
  FillCharacters(1, 1, kScreenColumns, 1, 32);
  write_at(1, 1, ScreenText("[path] ") + shown);
  FillAttributes(1, 1, kScreenColumns, 1, 8, kCyan);
}

void draw_page(TreeScreen& s) {
  FillCharacters(kFirstRow, 2, kBoxInnerWidth, kWindowRows, 32);
  FillAttributes(kFirstRow, 2, kBoxInnerWidth, kWindowRows, 0, kCyan);
  SetTextColour(kTextCyan);
  for (int i = s.top; i <= s.bottom; ++i) {
    int row = i - s.top + kFirstRow;
    write_line(s, i, row);
    if (i == s.current_entry) FillAttributes(row, 2, kLineRoom, 1, kReverseBit, kCyan);
  }
  SetTextColour(kTextWhite);
  if (s.message_index != 0 && s.message_index == s.bottom) {
    int row = s.bottom - s.top + kFirstRow;
    FillAttributes(row, kLineColumn, static_cast<int>(message_text(s).size()), 1, 0,
                   s.message_colour);
    // update_check_window writes no path while the cursor is on a message line, so the unreadable
    // drive's root has to be shown here.
    if (s.count == 1) show_path_row(s.tree_path);
  }
}

void draw_waiting(const AppState& state) {
  FillCharacters(1, 1, kScreenColumns, 1, 32);
  FillCharacters(2, 1, 45, 23, 32);
  FillAttributes(2, 1, 45, 16, 0, kCyan);
  FillAttributes(18, 1, 45, 7, 0, kCyan);
  DrawFrame(0, 2, 1, kBoxInnerWidth, 14, kFrameTopLeft, kFrameTopRight, kFrameBottomLeft,
            kFrameBottomRight, kFrameHorizontal, kFrameVertical);
  DrawFrame(0, 18, 1, kBoxInnerWidth, 5, kFrameTopLeft, kFrameTopRight, kFrameBottomLeft,
            kFrameBottomRight, kFrameHorizontal, kFrameVertical);
  write_at(1, 31, ScreenText(" wait for a time. "));
  FillAttributes(1, 1, kScreenColumns, 1, kUnderlineBit, kCyan);
  write_at(8, 16,
           ScreenText(" drive ->  ") + static_cast<char>('A' + state.current_drive - 1) + ": ");
  FillAttributes(8, 16, 14, 1, kReverseBit, kCyan);
  write_at(10, 14, ScreenText("  now reading ..."));
  FillAttributes(10, 14, 17, 1, kBlinkBit, kCyan);
  write_at(21, 13, ScreenText(" file check window "));
  FillAttributes(21, 13, 19, 1, kReverseBit, kCyan);
  // The waiting texts are for the time the scan takes: show them before it starts.
  if (the_screen().host.present != nullptr) the_screen().host.present(true);
}

// Reads the current drive anew and places the window around its current directory. The cursor's
// earlier position is not kept, also when T asks for the scan.
void scan(AppState& state, TreeScreen& s) {
  s.error_flag = 0;
  draw_waiting(state);
  // A drive not visited yet has no path; it must be loaded before find_tree_entry looks for it
  // below.
  if (drive_path(state).empty()) load_drive_path(state, state.current_drive, drive_path(state));
  scan_tree(state.machine, state.current_drive, kTreeLimit, s.table, s.error_flag);
  s.count = s.table.count;
  std::string root = tree_path_of(s.table, 1);
  s.current_entry = find_tree_entry(s.table, drive_path(state));
  // Must be set before draw_page, which shows it for an unreadable drive.
  s.tree_path = s.current_entry > 1 ? drive_path(state) : root;

  if (s.error_flag == 0) {
    std::string count_text = "<" + std::to_string(std::min(s.count, 9999)) + ScreenText(" dir's>");
    write_at(2, CentredColumn(kBoxInnerWidth, static_cast<int>(count_text.size())), count_text);
    FillAttributes(2, 2, kBoxInnerWidth, 14, 0, kCyan);
  }
  s.message_index = 0;
  if (s.count < 2) {
    s.count = 1;
    if (s.error_flag != 0) {
      drive_path(state) = root;
      s.message_index = 1;
      s.message_colour = kRed;
    }
  } else if (s.count >= kTreeLimit) {
    // Raised only after the count text is written, so the box says 1000 while the list has 1001
    // lines.
    s.count = kOverflowIndex;
    s.message_index = kOverflowIndex;
    s.message_colour = kMagenta;
  }

  if (s.current_entry == 0) {
    s.top = 1;
    s.cursor = 1;
    s.bottom = std::min(kWindowRows, s.count);
  } else {
    s.cursor = s.current_entry;
    if (s.count < kWindowRows) {
      s.top = 1;
      s.bottom = s.count;
    } else if (s.cursor + 7 > s.count) {
      // Near the end the last page is shown: entry 1000 of 1001 lines gives top 988 and stands in
      // row 15.
      s.bottom = s.count;
      s.top = s.count - (kWindowRows - 1);
    } else if (s.cursor - 6 < 1) {
      s.top = 1;
      s.bottom = kWindowRows;
    } else {
      s.top = s.cursor - 6;
      s.bottom = s.cursor + 7;
    }
  }
  draw_page(s);
}

// The files of the directory under the cursor that match the mask, three to a row.
void update_check_window(AppState& state, TreeScreen& s) {
  s.error_flag = 0;
  FillCharacters(kCheckRow, 2, kBoxInnerWidth, 5, 32);
  FillAttributes(kCheckRow, 2, kBoxInnerWidth, 5, 0, kWhite);
  if (s.cursor == s.message_index) {
    // "[path] " and "A:\" fill columns 1 to 10, so clearing from column 11 leaves just the drive's
    // root in the path row.
    FillCharacters(1, 11, 69, 1, 32);
    return;
  }
  int n = 0;
  int result = list_directory(state.machine, kNameForm, s.tree_path + state.file_mask,
                              static_cast<int>(state.file_mask.size()), 1, kCheckLimit,
                              s.check_text, s.check_codes, n, s.error_flag);
  if (result == kSearchPathNotFound) {
    write_at(20, 14, ScreenText("path not found !!"));
    write_at(22, 8, ScreenText("retry getting tree structure."));
    FillAttributes(20, 2, kBoxInnerWidth, 3, 0, kRed);
    return;
  }
  if (s.error_flag != 0) {
    FillCharacters(1, 11, 69, 1, 32);
    write_at(21, 14, ScreenText("can't disk read !!"));
    FillAttributes(21, 2, kBoxInnerWidth, 1, 0, kRed);
    return;
  }
  for (int j = 0; j < n; ++j) {
    // With 14 columns to a name, file j = 4 goes to row 20, column 17.
    write_at(kCheckRow + j / 3, 3 + kNameLineLength * (j % 3),
             std::string_view(s.check_text).substr(j * kNameLineLength, kNameLineLength));
  }
  show_path_row(s.tree_path);
}

// Called after the cursor has moved to the line coming into view. Direction 2 moves the rows down
// and frees the first one, 1 moves them up and frees the last.
void scroll_in(const TreeScreen& s, int direction) {
  ScrollRect(2, 43, kFirstRow, kLastRow, direction);
  write_line(s, s.cursor, direction == 2 ? kFirstRow : kLastRow);
}

// kStay keeps the loop running, kUnchanged brings the file list's screen back, kChanged leaves a
// cleared area for a new listing.
enum class Leave { kStay, kUnchanged, kChanged };

// One key as the table's rows see it: what they work on, whether Shift came with it, and its code
// (which digit, which mask key).
struct KeyPress {
  AppState& state;
  TreeScreen& s;
  bool shift;
  uint8_t code;
};

using TreeKey = KeyRow<KeyPress, Leave>;

Leave line_up(KeyPress& press) {
  // A step inside the window needs no drawing here, since run_tree moves the underline itself.
  if (step_window_up(press.s)) scroll_in(press.s, 2);
  return Leave::kStay;
}

Leave line_down(KeyPress& press) {
  if (step_window_down(press.s)) scroll_in(press.s, 1);
  return Leave::kStay;
}

Leave one_page_back(KeyPress& press) {
  if (page_window_back(press.s, kWindowRows)) draw_page(press.s);
  return Leave::kStay;
}

Leave one_page_forward(KeyPress& press) {
  if (page_window_forward(press.s, kWindowRows)) draw_page(press.s);
  return Leave::kStay;
}

Leave take_directory(KeyPress& press) {
  AppState& state = press.state;
  const TreeScreen& s = press.s;
  // The drive has to be compared too: after a change of drive the cursor starts on that drive's
  // own current directory, so the paths alone would look unchanged.
  if (state.current_drive == s.saved_drive && s.tree_path == drive_path(state) &&
      state.file_mask == s.saved_mask) {
    return Leave::kUnchanged;
  }
  drive_path(state) = s.tree_path;
  return Leave::kChanged;
}

// Puts back mask and drive, with the mask first because key_bar is given it. Drive paths that scan
// filled in or set to the root stay as they are.
Leave leave_as_opened(KeyPress& press) {
  AppState& state = press.state;
  state.file_mask = press.s.saved_mask;
  key_bar(state, 0, 0, state.file_mask);
  state.current_drive = press.s.saved_drive;
  return Leave::kUnchanged;
}

Leave drive_of_digit(KeyPress& press) {
  if (change_drive(press.state, press.code - '0')) scan(press.state, press.s);
  return Leave::kStay;
}

Leave drive_of_entry(KeyPress& press) {
  if (choose_drive(press.state)) scan(press.state, press.s);
  return Leave::kStay;
}

// The file check window follows a new mask at once; the tree itself does not change.
Leave mask_of_entry(KeyPress& press) {
  // Nothing is redrawn here: update_check_window reads file_mask again before the next key.
  choose_mask(press.state);
  return Leave::kStay;
}

Leave remembered_mask(KeyPress& press) {
  take_remembered_mask(press.state, press.code);
  return Leave::kStay;
}

// F: the directory under the cursor goes to the configured filer command; the program ends here
// and the file list shows that directory from its first line after the restart.
[[noreturn]] Leave hand_directory_to_filer(KeyPress& press) {
  AppState& state = press.state;
  const TreeScreen& s = press.s;
  drive_path(state) = s.tree_path;
  apply_drive_path(state, state.current_drive, s.tree_path);
  std::string command_line = build_host_command(state, 0, state.filer_command, s.tree_path, "");
  if (Outcome handed = hand_over(state, command_line, "", 0, 0); !handed.ok()) {
    end_with_message(handed.message());
  }
  end_program(0);
}

Leave scan_again(KeyPress& press) {
  scan(press.state, press.s);
  return Leave::kStay;
}

// The overflow line stands for no directory, nor does the unreadable drive's line.
bool on_a_directory(const KeyPress& press) {
  // message_index is 0 when there is no message line, and the cursor is at least 1, so this then
  // holds on every line.
  return press.s.cursor != press.s.message_index;
}

// Enter takes nothing with Shift, after a check listing that failed, or on the overflow line.
bool directory_can_be_taken(const KeyPress& press) {
  // Only the overflow line is refused, not the message line of an unreadable drive: there
  // error_flag has been cleared, and Enter takes the drive's root.
  return !press.shift && press.s.error_flag == 0 && press.s.cursor != kOverflowIndex;
}

// Keys without a row (Left, Right, Home/Clear, E among them) do nothing. F1-F5 type the command
// letters, F6-F10 the mask keys.
constexpr TreeKey kTreeKeys[] = {
    {OnSpecial(kKeyUp), nullptr, line_up},
    {OnSpecial(kKeyDown), nullptr, line_down},
    {OnSpecial(kKeyRollDown), nullptr, one_page_back},
    {OnSpecial(kKeyRollUp), nullptr, one_page_forward},
    {OnByte(kKeyEnter), directory_can_be_taken, take_directory},
    {OnByte(' '), nullptr, line_down},
    {OnByte(kKeyEscape), nullptr, leave_as_opened},
    {OnBytes('1', '9'), nullptr, drive_of_digit},
    {OnLetter('L'), nullptr, drive_of_entry},
    {OnLetter('M'), nullptr, mask_of_entry},
    {OnLetter('F'), on_a_directory, hand_directory_to_filer},
    {OnLetter('T'), nullptr, scan_again},
    {OnBytes(kFirstMaskKeyCode, kLastMaskKeyCode), nullptr, remembered_mask},
};

Leave act_on_key(AppState& state, TreeScreen& s, std::string_view key, bool shift) {
  if (key.empty()) return Leave::kStay;
  KeyCode code = CodeOfKey(key);
  KeyPress press{state, s, shift, code.code};
  // The press goes along so that a row's condition can be asked; a key without a fitting row
  // leaves everything as it is.
  if (const TreeKey* row = FindKeyRow(kTreeKeys, code, press)) return row->act(press);
  return Leave::kStay;
}

}  // namespace

// The screen is saved in three parts because the ways of leaving restore different ones. With left
// column 1 and width 41 the right part starts at column 42, under the last columns of the 45 wide
// boxes.
int run_tree(AppState& state, int left_column, int width, int colour) {
  TreeScreen s;
  SetCursor(false);
  int right_column = left_column + width;
  int right_width = kScreenColumns - right_column + 1;
  SaveArea left_area, right_area, top_row;
  SaveRect(2, left_column, width, 23, left_area);
  SaveRect(2, right_column, right_width, 23, right_area);
  SaveRect(1, 1, kScreenColumns, 1, top_row);
  // Taken before the first scan and key, as Enter compares with these values and Esc returns to
  // them.
  s.saved_drive = state.current_drive;
  s.saved_mask = state.file_mask;
  FillAttributes(2, 46, 35, 23, 0, kBlue);
  scan(state, s);

  Leave leave = Leave::kStay;
  while (leave == Leave::kStay) {
    int row = s.cursor - s.top + kFirstRow;
    int bar_colour = s.cursor == s.message_index ? s.message_colour : kCyan;
    // Leaving the current directory's row turns it reversed again. This also covers a row that
    // scroll_in wrote without attributes of its own.
    int rest_flags = s.cursor != s.message_index && s.cursor == s.current_entry ? kReverseBit : 0;
    FillAttributes(row, 2, kLineRoom, 1, kUnderlineBit, bar_colour);
    // On the overflow line this gives no usable path, but the check window, Enter and F all stop
    // before using it.
    s.tree_path = tree_path_of(s.table, s.cursor);
    update_check_window(state, s);
    std::string key = WaitKey();
    bool shift = ShiftPressed();
    // Must come before the key is acted on: row belongs to the window as it was, and a scroll
    // would carry the underline along.
    FillAttributes(row, 2, kLineRoom, 1, rest_flags, bar_colour);
    leave = act_on_key(state, s, key, shift);
  }

  // Needed for both answers, since the boxes and the blue area reach into the file list's right
  // side.
  RestoreRect(2, right_column, right_width, 23, right_area);
  if (leave == Leave::kUnchanged) {
    RestoreRect(2, left_column, width, 23, left_area);
    RestoreRect(1, 1, kScreenColumns, 1, top_row);
    return 0;
  }
  // The left part is cleared rather than restored, because the old listing no longer fits the new
  // drive, directory or mask.
  FillAttributes(2, left_column, width, 23, 0, colour);
  FillCharacters(2, left_column, width, 23, 32);
  return 1;
}

}  // namespace quon
