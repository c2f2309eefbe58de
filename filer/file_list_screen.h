// The file list's own state while it runs, and the drawing and moving over it: the list window
// (rows 2-24, columns 1-41), its page of 21 lines, the cursor, the marks and the counters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "filer/listing.h"

namespace quon {

constexpr int kListLineCount = kListingLimit + 1;  // the overflow line is line 751
constexpr int kListPageLines = 21;
constexpr int kMarked = 4;  // the mark is the reverse bit of the line's attribute

// Codes of the message lines the file list writes itself; the colour is the code modulo 10.
constexpr int kNotFoundCode = 56;
constexpr int kUnreadableCode = 52;
constexpr int kOverflowCode = 53;
constexpr int kUnreadableListing = 999;  // disk_error after a listing failed twice

struct FileListScreen {
  std::array<int, kListLineCount + 1> entry_codes{};  // 1..751
  std::array<int, kListLineCount + 1> entry_marks{};  // 0 or kMarked
  // The host's own name of each line's entry (index 0 unused; empty for message lines), for
  // row 1 to tell what an 8.3 name stands for.
  std::vector<std::string> host_names;
  int count = 0;        // lines in the list
  int shown_count = 0;  // entries the listing gave, for the count text
  int top = 1;
  int bottom = 1;
  int cursor = 1;
  int disk_error = 0;
  int retry_count = 0;
  // Where the cursor goes on the next listing (a restart or a step up), and where it was at a
  // hand-over: the 12-column name of the entry, its index and its row in the window.
  std::string entry_name;
  int cursor_index = 0;
  int cursor_row = 0;
  int switch_item = 0;  // the switch panel's current item, 0 when the screen opens
};

inline bool is_file_line(const FileListScreen& screen, int line) {
  return is_file_code(screen.entry_codes[line]);
}
inline bool is_directory_line(const FileListScreen& screen, int line) {
  return is_directory_code(screen.entry_codes[line]);
}
inline int line_colour(const FileListScreen& screen, int line) {
  return screen.entry_codes[line] % 10;
}

// Line i (1-based) of list_text.
std::string_view list_line(const AppState& state, int line);
void set_listing_line(AppState& state, int line, std::string_view text);

// The lines top..bottom in their colours and marks; rows below a short list made invisible.
void draw_page(const AppState& state, const FileListScreen& screen);
// The cursor bar on its row, and the row painted back in its colour and mark: after a key, and
// after Space has changed the mark, so that the new mark shows at once.
void show_cursor(const FileListScreen& screen);
void hide_cursor(const FileListScreen& screen);

// Cursor moves. At the window's edge Up and Down scroll the window by one row; the paging keys
// first move to the window's edge, then turn a page.
void move_up(const AppState& state, FileListScreen& screen);
void move_down(const AppState& state, FileListScreen& screen);
void page_back(const AppState& state, FileListScreen& screen);
void page_forward(const AppState& state, FileListScreen& screen);

// Marks keep the selection in marking order: an index is in the selection exactly when its line
// is marked, and only files are marked.
void toggle_mark(AppState& state, FileListScreen& screen);  // the cursor line, files only
void mark_all_or_none(AppState& state, FileListScreen& screen);
void clear_marks(AppState& state, FileListScreen& screen);

// The counter texts of the frame (centred on its rows with CentredColumn).
std::string count_text(int shown_count);
std::string free_text(int64_t free_bytes);  // empty when the drive cannot be asked (negative)
// Row 1 with the path, then the frame with the count and free texts (empty after a disk error).
void draw_path_row(const AppState& state);
void draw_frame_and_counters(const AppState& state, const FileListScreen& screen);

// What row 1 says after the path about the entry under the cursor: its host name where the
// listing shows another name for it (an alias, another letter case), and where it is marked its
// place in the marking order ("chorus final.mid #2"); empty otherwise. Shift-JIS, a character
// that the screen cannot show as "?".
std::string cursor_name_text(const AppState& state, const FileListScreen& screen);
// That text on row 1, two columns after the path, cut to fit the row (never splitting a
// double-byte character), in the row's colour; the rest of the row blank. No other cell changes.
void draw_cursor_name(const AppState& state, const FileListScreen& screen);
// Before each key: the cursor's name on row 1, then the cursor bar.
void present_cursor(const AppState& state, const FileListScreen& screen);

}  // namespace quon

namespace quon {

// A listing of the current drive's path with file_mask, directories first: the lines and codes,
// row 1, the frame and counters, the marks and the selection emptied, the cursor on the first
// line or on the entry named by entry_name (at cursor_row in the window, as far as the list
// allows), and the page. A directory that cannot be read is tried once more from the drive's root.
void list_files(AppState& state, FileListScreen& screen);

}  // namespace quon
