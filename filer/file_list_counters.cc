#include <algorithm>
#include <string>

#include "base/sjis.h"
#include "convert/command_template.h"
#include "filer/file_list_screen.h"
#include "ui/screen_grid.h"
#include "ui/screen_text.h"
#include "ui/text_output.h"

namespace quon {

namespace {

constexpr int kFrameInnerWidth = 39;
constexpr int kPathRoom = kScreenColumns - 7;  // row 1 after "[path] "

// The longest start of a Shift-JIS text that takes at most `cells` cells, never half of a
// double-byte character.
std::string fit_cells(std::string_view text, int cells) {
  size_t end = 0;
  while (end < text.size()) {
    size_t next = end + (is_wide_lead_byte(static_cast<uint8_t>(text[end])) ? 2 : 1);
    if (next > static_cast<size_t>(std::max(cells, 0))) break;
    end = next;
  }
  return std::string(text.substr(0, std::min(end, text.size())));
}

// The path as it fits on row 1: leading directories folded into "\..\", and never more than the
// row holds, so a deep directory cannot run into the rows below.
std::string shown_path(std::string_view path) {
  return fit_cells(shorten_path(path, kPathRoom), kPathRoom);
}

const std::string& drive_path_of(const AppState& state) {
  return state.drive_paths[state.current_drive];
}

void write_centred(int row, const std::string& text) {
  if (text.empty()) return;
  MoveCursor(row, CentredColumn(kFrameInnerWidth, static_cast<int>(text.size())));
  WriteText(text);
}

}  // namespace

std::string count_text(int shown_count) {
  return "<" + std::to_string(shown_count) + ScreenText(" files>");
}

std::string free_text(int64_t free_bytes) {
  if (free_bytes < 0) return {};
  std::string digits = std::to_string(free_bytes);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return "<" + grouped + ScreenText(" bytes free>");
}

void draw_path_row(const AppState& state) {
  FillCharacters(1, 1, kScreenColumns, 1, 32);
  MoveCursor(1, 1);
  WriteText(ScreenText("[path] ") + shown_path(state.drive_paths[state.current_drive]));
  FillAttributes(1, 1, kScreenColumns, 1, 8, kCyan);
}

namespace {

// The two parts of the cursor's name: the host name as the screen shows it, and " #k" where the
// entry is marked.
struct CursorName {
  std::string name;
  std::string place;
};

CursorName cursor_name(const AppState& state, const FileListScreen& screen) {
  const int line = screen.cursor;
  if (line < 1 || line > screen.count || is_message_code(screen.entry_codes[line])) return {};
  if (static_cast<size_t>(line) >= screen.host_names.size()) return {};
  const std::string& host_name = screen.host_names[line];
  if (host_name.empty() || host_name == "..") return {};
  CursorName shown{sjis(host_name), {}};  // what Shift-JIS cannot hold, or is no UTF-8, is "?"
  for (char& c : shown.name) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F) c = '?';  // control characters would not show as themselves
  }
  if (screen.entry_marks[line] != 0) {
    const SelectionList& selection = state.selection;
    for (int k = 1; k <= selection.count && k <= kSelectionLimit; ++k) {
      if (selection.entries[k] == line) shown.place = " #" + std::to_string(k);
    }
  }
  // A name the listing shows as it is tells nothing new, unless it comes with its place.
  if (shown.place.empty() && shown.name == listed_name(state.list_text, line)) return {};
  return shown;
}

}  // namespace

std::string cursor_name_text(const AppState& state, const FileListScreen& screen) {
  CursorName shown = cursor_name(state, screen);
  return shown.name + shown.place;
}

void draw_cursor_name(const AppState& state, const FileListScreen& screen) {
  // Two blanks after the path, then to the row's end.
  const int start = 1 + 7 + static_cast<int>(shown_path(drive_path_of(state)).size());
  const int column = start + 2;
  if (start > kScreenColumns) return;
  FillCharacters(1, start, kScreenColumns - start + 1, 1, 32);
  if (column <= kScreenColumns) {
    const int room = kScreenColumns - column + 1;
    CursorName shown = cursor_name(state, screen);
    // A name too long for the row is cut; its place in the marking order stays whole.
    const int name_room = room - static_cast<int>(shown.place.size());
    std::string text = name_room > 0 ? fit_cells(shown.name, name_room) + shown.place
                                     : fit_cells(shown.place, room);
    MoveCursor(1, column);
    WriteText(text);
  }
  FillAttributes(1, start, kScreenColumns - start + 1, 1, 8, kCyan);
}

void present_cursor(const AppState& state, const FileListScreen& screen) {
  draw_cursor_name(state, screen);
  show_cursor(screen);
}

void draw_frame_and_counters(const AppState& state, const FileListScreen& screen) {
  std::string counted, free;
  if (screen.disk_error == 0) {
    free = free_text(dos_free_space(state.machine, state.current_drive));
    counted = count_text(screen.shown_count);
  }
  DrawFrame(1, 2, 1, kFrameInnerWidth, kListPageLines, kFrameTopLeft, kFrameTopRight,
            kFrameBottomLeft, kFrameBottomRight, kFrameHorizontal, kFrameVertical);
  write_centred(2, counted);
  FillAttributes(2, 2, kFrameInnerWidth, 1, 0, kCyan);
  write_centred(24, free);
  FillAttributes(24, 2, kFrameInnerWidth, 1, 0, kCyan);
}

}  // namespace quon
