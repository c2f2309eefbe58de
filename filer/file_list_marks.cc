/*
 * Keeps two records of the marks in step: entry_marks, indexed by list line, and state.selection,
 * which holds the line numbers in marking order from index 1. Nothing here draws.
 */
#include "filer/file_list_screen.h"

#include <algorithm>

namespace quon {

void toggle_mark(AppState& state, FileListScreen& screen) {
  int line = screen.cursor;
  if (!is_file_line(screen, line)) return;
  SelectionList& selection = state.selection;
  if (screen.entry_marks[line] == 0) {
    if (selection.count >= kSelectionLimit) return;
    screen.entry_marks[line] = kMarked;
    selection.entries[++selection.count] = line;
    return;
  }
  screen.entry_marks[line] = 0;
  auto first = selection.entries.begin() + 1;
  auto last = first + selection.count;
  auto found = std::find(first, last, line);
  if (found == last) return;
  std::copy(found + 1, last, found);
  --selection.count;
}

void mark_all_or_none(AppState& state, FileListScreen& screen) {
  bool any_marked = false;
  for (int line = 1; line <= screen.count; ++line) any_marked |= screen.entry_marks[line] != 0;
  if (any_marked) {
    clear_marks(state, screen);
    return;
  }
  // Files past the selection limit stay unmarked, so both records still agree.
  for (int line = 1; line <= screen.count; ++line) {
    if (!is_file_line(screen, line) || state.selection.count >= kSelectionLimit) continue;
    screen.entry_marks[line] = kMarked;
    state.selection.entries[++state.selection.count] = line;
  }
}

void clear_marks(AppState& state, FileListScreen& screen) {
  state.selection.count = 0;
  screen.entry_marks.fill(0);
}

}  // namespace quon
