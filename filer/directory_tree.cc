#include "filer/directory_tree.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/find_char.h"
#include "host/dos_search.h"

namespace quon {

namespace {

// The table while it is being filled. It holds at most limit - 1 entries; once it is full, an
// insertion still moves the later entries back and the last one falls to the place just past the
// end, which is then the limit-th entry.
class TreeBuilder {
 public:
  TreeBuilder(TreeTable& table, int limit)
      : table_(table), full_(limit - 1), host_paths_(kTreeLimit + 2) {}

  int filled() const { return filled_; }
  bool full() const { return filled_ >= full_; }
  // The number of entries once the scan is over.
  int entries() const { return past_end_filled_ ? filled_ + 1 : filled_; }

  void set(int i, std::string_view text, int level, int has_next_sibling) {
    std::string padded(text);
    padded.resize(kTreeTextLength, ' ');
    std::memcpy(table_.texts.data() + (i - 1) * kTreeTextLength, padded.data(), kTreeTextLength);
    table_.level[i] = level;
    table_.has_next_sibling[i] = has_next_sibling;
  }
  void add_root(std::string_view text) {
    set(1, text, 0, 0);
    filled_ = 1;
  }
  // Makes room at i (2 <= i <= filled + 1): entries i .. filled move one place back. When the table
  // is full the last of them lands just past the end and nothing grows.
  void insert_at(int i) {
    if (i <= filled_) {
      std::memmove(table_.texts.data() + i * kTreeTextLength,
                   table_.texts.data() + (i - 1) * kTreeTextLength,
                   static_cast<size_t>(filled_ - i + 1) * kTreeTextLength);
      std::copy_backward(table_.level.begin() + i, table_.level.begin() + filled_ + 1,
                         table_.level.begin() + filled_ + 2);
      std::copy_backward(table_.has_next_sibling.begin() + i,
                         table_.has_next_sibling.begin() + filled_ + 1,
                         table_.has_next_sibling.begin() + filled_ + 2);
      std::move_backward(host_paths_.begin() + i, host_paths_.begin() + filled_ + 1,
                         host_paths_.begin() + filled_ + 2);
    }
    if (full()) {
      past_end_filled_ = true;
    } else {
      ++filled_;
    }
  }
  // Where entry i lies on the host, so that its search need not resolve its path again.
  std::string& host_path(int i) { return host_paths_[i]; }

  void make_last_child(int i) {
    std::memcpy(table_.texts.data() + (i - 1) * kTreeTextLength, kBranchCorner, 2);
    table_.has_next_sibling[i] = 0;
  }

 private:
  TreeTable& table_;
  int full_;
  int filled_ = 0;
  bool past_end_filled_ = false;
  std::vector<std::string> host_paths_;
};

void fill_parent_offsets(TreeTable& table) {
  for (int i = table.count; i >= 2; --i) {
    int parent = i - 1;
    while (parent > 1 && table.level[parent] >= table.level[i]) --parent;
    table.parent_offset[i] = i - parent;
  }
}

}  // namespace

std::string_view TreeTable::name(int i) const {
  std::string_view name = text(i).substr(2);
  size_t blank = name.find(' ');
  return blank == std::string_view::npos ? name : name.substr(0, blank);
}

int scan_tree(const DosMachine& machine, int drive, int limit, TreeTable& table,
              int& trapped_error) {
  table = TreeTable{};
  if (limit < 10) return 255;
  limit = std::min(limit, kTreeLimit);
  if (drive == 0) drive = machine.current_drive;
  std::string root(1, static_cast<char>('A' + drive - 1));
  root += ":\\";

  TreeBuilder tree(table, limit);
  tree.add_root(root);
  int k = 1;
  int result = 0;
  int ended_at = 0;  // the count, when the scan ended early
  std::vector<DosEntry> found;
  for (;;) {
    // The root through its DOS path; every directory below it through the host path that the
    // search of its parent found, which keeps one search per directory.
    if (k == 1) {
      result = dos_search(machine, root + "*.*", kDirectory, found);
      resolve_dos_path(machine, root, tree.host_path(1));
    } else if (dos_directory_loops_back(tree.host_path(k))) {
      found.clear();  // a link back up the tree: shown, but not walked into again
    } else {
      result =
          dos_search_host_directory(machine, tree.host_path(k), false, "*.*", kDirectory, found);
    }
    if (result == kDosDriveNotReady) trapped_error = kDosDriveNotReady;
    // The root that cannot be read or holds nothing ends the scan. A directory further down that
    // cannot be read (gone, or not readable by this user) just has no subdirectories.
    if (found.empty() && k == 1) {
      ended_at = 1;
      break;
    }
    int children = 0;
    bool stopped_early = false;
    bool more_entries = false;
    for (size_t f = 0; f < found.size(); ++f) {
      const DosEntry& entry = found[f];
      if (entry.dos_name[0] == '.' || !(entry.attributes & kDirectory)) continue;
      int at = k + children + 1;
      tree.insert_at(at);
      tree.set(at, std::string(kBranchTee) + entry.dos_name, table.level[k] + 1, 1);
      const std::string& parent = tree.host_path(k);
      tree.host_path(at) = (parent == "/" ? "/" : parent + "/") + entry.host_name;
      ++children;
      more_entries = f + 1 < found.size();
      if (tree.full() && k >= limit - 1) {
        if (!more_entries) tree.make_last_child(at);
        ended_at = k + 1;
        result = more_entries ? kDosOk : kDosNoMoreFiles;
        break;
      }
      if (tree.full() && k + children > limit - 1) {
        stopped_early = true;
        result = more_entries ? kDosOk : kDosNoMoreFiles;
        break;
      }
    }
    if (ended_at != 0) break;
    if (children > 0 && !(stopped_early && more_entries)) tree.make_last_child(k + children);
    if (children == 0 && k == 1) break;  // no subdirectories at all
    ++k;
    if (k > tree.filled()) break;
  }
  table.count = ended_at != 0 ? ended_at : tree.entries();
  fill_parent_offsets(table);
  return result;
}

std::string tree_line(const TreeTable& table, int i) {
  std::string line(table.text(i));
  if (i <= 1) return line;
  for (int a = i - table.parent_offset[i]; a > 1; a -= table.parent_offset[a]) {
    line.insert(0, table.has_next_sibling[a] ? kBranchLine : "  ");
  }
  return line;
}

std::string tree_path_of(const TreeTable& table, int e) {
  std::string path(table.text(1).substr(0, 3));
  if (e <= 1) return path;
  std::vector<int> chain;
  for (int a = e; a > 1; a -= table.parent_offset[a]) {
    chain.push_back(a);
    if (table.parent_offset[a] <= 0) break;
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    path += std::string(table.name(*it)) + "\\";
  }
  return path;
}

int find_tree_entry(const TreeTable& table, std::string_view drive_path) {
  if (table.count <= 1) return 0;
  std::string_view rest = drive_path.size() > 3 ? drive_path.substr(3) : std::string_view();
  int found = 1;
  while (!rest.empty()) {
    int cut = FindChar(rest, '\\', 1);
    std::string_view name = cut > 0 ? rest.substr(0, cut - 1) : rest;
    rest = cut > 0 ? rest.substr(cut) : std::string_view();
    int next = 0;
    // Its subdirectories follow an entry directly, so the first match after it is the one.
    for (int i = found + 1; i <= std::min(table.count, kTreeLimit); ++i) {
      if (table.level[i] <= table.level[found]) break;
      if (i - table.parent_offset[i] == found && table.name(i) == name) {
        next = i;
        break;
      }
    }
    if (next == 0) return 1;
    found = next;
  }
  return found;
}

}  // namespace quon
