/*
 * Reads the current drive's directory into the list and rebuilds what depends on it: codes,
 * counters, marks, window and cursor. The list ends up with at least one line, as a message line
 * stands in when there are no entries. find_named_entry then moves the cursor from its default
 * place before the page is drawn.
 */
#include <algorithm>
#include <span>
#include <string>

#include "filer/file_list_screen.h"
#include "filer/listing.h"
#include "ui/screen_text.h"

namespace quon {

namespace {

std::string centred_message(int left, std::string_view text) {
  std::string line(left, ' ');
  line += text;
  line.resize(kListingLineLength, ' ');
  return line;
}

void cut_to_root(AppState& state) {
  std::string& path = state.drive_paths[state.current_drive];
  if (path.size() > 3) path.resize(3);
}

// Puts the cursor on the entry named by entry_name, at its old row as far as the list allows.
void find_named_entry(const AppState& state, FileListScreen& screen) {
  if (screen.entry_name.empty()) return;
  for (int line = 1; line <= screen.count; ++line) {
    if (list_line(state, line).substr(0, 12) != screen.entry_name) continue;
    screen.cursor = line;
    if (screen.count > kListPageLines) {
      screen.top = screen.cursor - screen.cursor_row;
      screen.bottom = screen.top + kListPageLines - 1;
      if (screen.top < 1) {
        screen.top = 1;
        screen.bottom = kListPageLines;
      } else if (screen.bottom > screen.count) {
        screen.bottom = screen.count;
        screen.top = screen.count - kListPageLines + 1;
      }
    }
    break;
  }
  // Cleared whether or not the name was found, so that it steers one listing only.
  screen.cursor_row = 0;
  screen.entry_name.clear();
}

}  // namespace

void list_files(AppState& state, FileListScreen& screen) {
  int count = 0;
  for (;;) {
    screen.disk_error = 0;
    const std::string& path = state.drive_paths[state.current_drive];
    // Codes are stored from index 1, like the lines; the last slot, 751, stays free for the
    // overflow line.
    int result = list_directory(
        state.machine, kFullForm, path + state.file_mask, static_cast<int>(state.file_mask.size()),
        0, kListingLimit, state.list_text, std::span<int>(&screen.entry_codes[1], kListingLimit),
        count, screen.disk_error, screen.host_names);
    screen.host_names.insert(screen.host_names.begin(), std::string());  // lines count from 1
    screen.shown_count = count;
    draw_path_row(state);
    if (count != 0) break;
    // Makes room for the message line; shown_count keeps the real number, zero, for the counter
    // and the test below.
    count = 1;
    if (result == kSearchFileNotFound || result == kSearchNoMoreFiles) break;
    if (result != 0) {
      cut_to_root(state);
      if (++screen.retry_count == 1) continue;
      screen.retry_count = 0;
      screen.disk_error = kUnreadableListing;
    }
    break;
  }
  if (screen.shown_count == 0) {
    if (screen.disk_error != 0) {
      cut_to_root(state);
      draw_path_row(state);
      set_listing_line(state, 1, centred_message(9, ScreenText("can't read disk !!")));
      screen.entry_codes[1] = kUnreadableCode;
    } else {
      set_listing_line(state, 1, centred_message(11, ScreenText("file not found")));
      screen.entry_codes[1] = kNotFoundCode;
    }
  } else if (count >= kListingLimit) {
    // The listing stops at its limit without looking further, so exactly 750 shows it too.
    count = kListLineCount;
    set_listing_line(state, kListLineCount, ScreenText("------- exist more files ... --------"));
    screen.entry_codes[kListLineCount] = kOverflowCode;
  }
  screen.count = count;
  screen.host_names.resize(static_cast<size_t>(count) + 1);  // message lines name nothing
  draw_frame_and_counters(state, screen);
  // The selection holds line numbers of the previous listing, which now name other entries.
  clear_marks(state, screen);
  screen.top = 1;
  screen.cursor = 1;
  screen.bottom = std::min(kListPageLines, screen.count);
  // Needs the count and the default window set above, since it changes them only on a match.
  find_named_entry(state, screen);
  draw_page(state, screen);
}

}  // namespace quon
