// The directory tree: every directory of the current drive drawn with branch lines, a cursor to
// take one of them, and the file check window that shows at every cursor position the files the
// file list would offer there.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/app_state.h"

namespace quon {

constexpr int kTreeLimit = 1000;     // entries the tree shows; the overflow line is entry 1001
constexpr int kTreeTextLength = 14;  // one entry's text: branch character and name (or "A:\")

// Branch characters of the tree (double-byte codes of the machine, two cells wide).
constexpr char kBranchTee[] = "\x86\xC5";     // an entry with a later sibling
constexpr char kBranchCorner[] = "\x86\xB9";  // the last child of its parent
constexpr char kBranchLine[] = "\x86\xA5";    // an ancestor level that still has siblings to come

// The directories of a drive in display order: every directory is followed by all of its
// subdirectories before its next sibling; entry 1 is the root. Entries are numbered 1..1001 like
// the texts: entry i's text is texts[(i - 1) * 14 ...], so a name can be searched in the one
// buffer.
struct TreeTable {
  std::string texts = std::string((kTreeLimit + 1) * kTreeTextLength, ' ');
  std::array<int, kTreeLimit + 2> has_next_sibling{};  // 1 when a later entry has the same parent
  std::array<int, kTreeLimit + 2> level{};             // 0 for the root
  std::array<int, kTreeLimit + 2> parent_offset{};     // the parent of i is i - parent_offset[i]
  int count = 0;

  std::string_view text(int i) const {
    return std::string_view(texts).substr((i - 1) * kTreeTextLength, kTreeTextLength);
  }
  // The directory name of entry i > 1: its text from the third byte, trailing blanks removed.
  std::string_view name(int i) const;
};

// Reads the directory tree of a drive (1 = A; 0 the machine's current drive) with one search of
// each directory, hidden and system directories left out, in the view's directory order. At most
// `limit` entries: with more directories the first `limit` in display order. Returns 255 when
// limit is below 10 (nothing done, count 0), else the code of the last search step (18 after a
// complete scan). A drive that is not ready sets `trapped_error` (21) and gives the root alone.
int scan_tree(const DosMachine& machine, int drive, int limit, TreeTable& table,
              int& trapped_error);

// Entry i as the tree shows it: for each ancestor level from the top down "│" where that ancestor
// has a later sibling, two blanks where it has not, then the entry's text.
std::string tree_line(const TreeTable& table, int i);

// The drive path ("A:\X\Y\") of entry e; for the root (or e < 1) "A:\".
std::string tree_path_of(const TreeTable& table, int e);

// The entry that a drive path ("A:\X\Y\") names, found name by name, each under the one found for
// the name before; 1 when a name is not found or the path is the root, 0 when the table holds only
// the root.
int find_tree_entry(const TreeTable& table, std::string_view drive_path);

// The tree screen over the file list's window (left column 1, width 41, colour cyan). Reads and may
// change current_drive, drive_paths, file_mask and mask_index. Returns 1 when the drive, the
// directory or the mask changed (the file list lists again), 0 when nothing changed (the file
// list's screen is back as it was). The F key hands the directory to filer_command and ends the
// program there.
int run_tree(AppState& state, int left_column, int width, int colour);

}  // namespace quon
