/*
 * Draws the path row, the list's frame and the two counters set into it. The counter texts are
 * built first, and an empty text stands for a counter that is not shown. After a disk error both
 * stay empty, so the frame is drawn without them.
 */
#include <algorithm>
#include <string>

#include "base/sjis.h"
#include "convert/command_template.h"
#include "filer/file_list_screen.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

namespace quon {

namespace {

constexpr int kFrameInnerWidth = 39;
constexpr int kPathRoom = kScreenColumns - 7;  // row 1 after "[path] "

// The path as it fits on row 1: leading directories folded into "\..\", and never more than the
// row holds, so a deep directory cannot run into the rows below.
std::string shown_path(std::string_view path) {
  std::string shown = shorten_path(path, kPathRoom);
  size_t end = 0;
  // Steps by whole characters, so a double-byte one that would cross the limit is dropped rather
  // than halved.
  while (end < shown.size()) {
    size_t next = end + (is_wide_lead_byte(static_cast<uint8_t>(shown[end])) ? 2 : 1);
    if (next > static_cast<size_t>(kPathRoom)) break;
    end = next;
  }
  // A lead byte ending the text puts end one past its size; the minimum keeps resize from adding a
  // null byte.
  shown.resize(std::min(end, shown.size()));
  return shown;
}

void write_centred(int row, const std::string& text) {
  if (text.empty()) return;
  MoveCursor(row, CentredColumn(kFrameInnerWidth, static_cast<int>(text.size())));
  WriteText(text);
}

}  // namespace

std::string count_text(int shown_count) {
  return "<" + std::to_string(shown_count) + " files>";
}

std::string free_text(int64_t free_bytes) {
  if (free_bytes < 0) return {};
  std::string digits = std::to_string(free_bytes);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one with 6 left
    // and one with 3 left, giving 1,234,567. Testing i keeps 123456 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return "<" + grouped + " bytes free>";
}

void draw_path_row(const AppState& state) {
  // Blanking the row first clears what a longer path left behind.
  FillCharacters(1, 1, kScreenColumns, 1, 32);
  MoveCursor(1, 1);
  WriteText("[path] " + shown_path(state.drive_paths[state.current_drive]));
  FillAttributes(1, 1, kScreenColumns, 1, 8, kCyan);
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
