#include "filer/directory_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "base/sjis.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/unprivileged_run.h"

namespace quon {

namespace {

std::string padded(std::string text) {
  text.resize(kTreeTextLength, ' ');
  return text;
}

class TreeScanTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void start() {
    std::string error;
    std::string setting = "A=" + scratch_.path() + ";C=/";
    ASSERT_EQ(start_dos_machine(machine_, setting.c_str(), scratch_.path(), error), 0) << error;
  }
  int scan(TreeTable& table, int drive = 1, int limit = kTreeLimit) {
    trapped_error_ = 0;
    return scan_tree(machine_, drive, limit, table, trapped_error_);
  }
  ScratchDirectory scratch_;
  DosMachine machine_;
  int trapped_error_ = 0;
};

TEST_F(TreeScanTest, DrawsBranchesInDisplayOrder) {
  scratch_.directory("X/Y");
  scratch_.directory("Z");
  scratch_.directory(".git/objects");  // hidden: the directory search leaves it out
  scratch_.file("X/song.mid");
  TreeTable table;
  EXPECT_EQ(scan(table), kDosNoMoreFiles);
  ASSERT_EQ(table.count, 4);
  EXPECT_EQ(tree_line(table, 1), padded("A:\\"));
  EXPECT_EQ(tree_line(table, 2), padded("\x86\xC5X"));
  EXPECT_EQ(tree_line(table, 3), "\x86\xA5" + padded("\x86\xB9Y"));
  EXPECT_EQ(tree_line(table, 4), padded("\x86\xB9Z"));
  const int levels[] = {0, 1, 2, 1}, siblings[] = {0, 1, 0, 0}, parents[] = {0, 1, 1, 3};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(table.level[i], levels[i - 1]) << i;
    EXPECT_EQ(table.has_next_sibling[i], siblings[i - 1]) << i;
    EXPECT_EQ(table.parent_offset[i], parents[i - 1]) << i;
  }
  EXPECT_EQ(tree_path_of(table, 1), "A:\\");
  EXPECT_EQ(tree_path_of(table, 3), "A:\\X\\Y\\");
  EXPECT_EQ(tree_path_of(table, 4), "A:\\Z\\");
}

TEST_F(TreeScanTest, IndentsTwoCellsPerLevel) {
  scratch_.directory("A/B/C");
  scratch_.directory("A/D");
  scratch_.directory("E");
  TreeTable table;
  scan(table);
  ASSERT_EQ(table.count, 6);
  const std::string lines[] = {
      padded("A:\\"),
      padded("\x86\xC5"
             "A"),
      "\x86\xA5" + padded("\x86\xC5"
                          "B"),
      "\x86\xA5\x86\xA5" + padded("\x86\xB9"
                                  "C"),
      "\x86\xA5" + padded("\x86\xB9"
                          "D"),
      padded("\x86\xB9"
             "E"),
  };
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(tree_line(table, i), lines[i - 1]) << i;
}

TEST_F(TreeScanTest, SearchesPastADoubleByteNameEndingIn5C) {
  // 表 is 95 5C: its second byte is a backslash, which the next search path must step over.
  scratch_.directory("表/Inner/Deep");
  scratch_.directory("表x");
  TreeTable table;
  EXPECT_EQ(scan(table), kDosNoMoreFiles);
  ASSERT_EQ(table.count, 5);
  EXPECT_EQ(table.name(2), sjis("表"));
  EXPECT_EQ(table.name(3), "INNER");
  EXPECT_EQ(table.name(4), "DEEP");
  EXPECT_EQ(table.name(5), sjis("表X"));
  EXPECT_EQ(tree_path_of(table, 4), sjis("A:\\表\\INNER\\DEEP\\"));
  EXPECT_EQ(find_tree_entry(table, sjis("A:\\表\\INNER\\DEEP\\")), 4);
}

TEST_F(TreeScanTest, ScansWhatHasNoSubdirectoriesOrCannotBeRead) {
  TreeTable table;
  scratch_.file("only-a-file.mid");
  scan(table);
  EXPECT_EQ(table.count, 1);  // the root alone
  EXPECT_EQ(find_tree_entry(table, "A:\\"), 0);

  EXPECT_EQ(scan(table, 1, 9), 255);  // a limit below 10 does nothing
  EXPECT_EQ(table.count, 0);

  scan(table, 2);  // B: has no mount: a drive that is not ready
  EXPECT_EQ(table.count, 1);
  EXPECT_EQ(trapped_error_, kDosDriveNotReady);
  EXPECT_EQ(tree_line(table, 1), padded("B:\\"));
}

TEST_F(TreeScanTest, NamesThatAreNotUtf8AndLinksBackUpTheTree) {
  scratch_.directory("\xff\xfe/Inner");
  scratch_.directory("Loop/Deeper");
  std::filesystem::create_directory_symlink("..", scratch_ / "Loop/Deeper/Up");
  std::filesystem::create_directory_symlink(scratch_ / "Loop/Deeper", scratch_ / "Short");
  TreeTable table;
  EXPECT_EQ(scan(table), kDosNoMoreFiles);
  ASSERT_EQ(table.count, 8);
  const char* paths[] = {"A:\\",
                         "A:\\LOOP\\",
                         "A:\\LOOP\\DEEPER\\",
                         "A:\\LOOP\\DEEPER\\UP\\",  // shown, not walked into
                         "A:\\SHORT\\",             // a link elsewhere is walked as it is
                         "A:\\SHORT\\UP\\",
                         "A:\\_~1\\",
                         "A:\\_~1\\INNER\\"};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(tree_path_of(table, i), paths[i - 1]) << i;
}

TEST_F(TreeScanTest, ADirectoryThatCannotBeReadDoesNotCutTheTree) {
  UnprivilegedRun run = run_unprivileged([] {
    ScratchDirectory t;
    t.directory("A/B");
    t.directory("C");
    chmod((t / "A").c_str(), 0);
    DosMachine machine;
    std::string error;
    if (start_dos_machine(machine, ("A=" + t.path()).c_str(), t.path(), error) != 0) return false;
    TreeTable table;
    int trapped = 0;
    scan_tree(machine, 1, kTreeLimit, table, trapped);
    return table.count == 3 && table.name(2) == "A" && table.name(3) == "C" && trapped == 0;
  });
  if (run == UnprivilegedRun::kNotPossible) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_EQ(run, UnprivilegedRun::kPassed);
}

// The directories under `root` in display order, as drive paths, found without the view.
void display_order(const std::filesystem::path& root, const std::string& path,
                   std::vector<std::string>& out) {
  out.push_back(path);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) display_order(root / name, path + name + "\\", out);
}

TEST_F(TreeScanTest, KeepsTheFirstDirectoriesInDisplayOrderUpToTheLimit) {
  // The table holds limit - 1 entries and then fills the place past its end; small limits walk
  // the same steps as the thousand of the screen.
  struct Case {
    int limit;
    int top, below;  // directories at the root, and under each of them
    int count;
  } cases[] = {
      {10, 8, 0, 9},    // the root and 8: the table is just full, nothing falls out
      {10, 9, 0, 10},   // the root and 9: exactly the limit
      {10, 30, 0, 10},  // the search of the root stops early
      {10, 2, 6, 10},   // insertions push entries past the end while the table is full
      {12, 3, 3, 12},  {20, 4, 2, 13}, {kTreeLimit, 40, 30, kTreeLimit},
  };
  for (const Case& c : cases) {
    ScratchDirectory tree;
    for (int i = 0; i < c.top; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "D%04d", i);
      tree.directory(name);
      for (int j = 0; j < c.below; ++j) {
        char inner[32];
        std::snprintf(inner, sizeof inner, "D%04d/S%04d", i, j);
        tree.directory(inner);
      }
    }
    DosMachine machine;
    std::string error;
    ASSERT_EQ(start_dos_machine(machine, ("A=" + tree.path()).c_str(), tree.path(), error), 0);
    TreeTable table;
    int trapped = 0;
    scan_tree(machine, 1, c.limit, table, trapped);
    std::vector<std::string> expected;
    display_order(tree.path(), "A:\\", expected);
    ASSERT_EQ(table.count, c.count) << c.limit << " " << c.top << " " << c.below;
    for (int i = 1; i <= table.count; ++i) {
      ASSERT_EQ(tree_path_of(table, i), expected[i - 1]) << c.top << " " << c.below << " " << i;
    }
    // A last child is drawn as one when the scan saw the whole of its parent.
    if (c.count < c.limit || c.top == c.limit - 1) {
      EXPECT_EQ(table.text(table.count).substr(0, 2), kBranchCorner) << c.top;
    }
  }
}

TEST(TreeEntry, IsFoundNameByNameUnderItsParent) {
  // Built by hand so that ABC comes before AB, and a second X lies under W.
  TreeTable table;
  const struct {
    const char* name;
    int level;
  } entries[] = {{"ABC", 1}, {"AB", 1}, {"X", 2}, {"W", 1}, {"X", 2}, {"Y", 3}};
  table.texts.replace(0, 3, "A:\\");
  table.count = 7;
  for (int i = 0; i < 6; ++i) {
    std::string text = std::string(kBranchTee) + entries[i].name;
    table.texts.replace((i + 1) * kTreeTextLength, text.size(), text);
    table.level[i + 2] = entries[i].level;
  }
  const int parents[] = {0, 0, 1, 2, 1, 4, 1, 1};
  for (int i = 2; i <= 7; ++i) table.parent_offset[i] = parents[i];
  struct Case {
    const char* path;
    int entry;
  } cases[] = {
      {"A:\\AB\\", 3}, {"A:\\ABC\\", 2}, {"A:\\AB\\X\\", 4}, {"A:\\W\\X\\Y\\", 7},
      {"A:\\", 1},     {"A:\\Q\\", 1},   {"A:\\AB\\Y\\", 1},  // a name that is not there
  };
  for (const Case& c : cases) EXPECT_EQ(find_tree_entry(table, c.path), c.entry) << c.path;
}

}  // namespace

}  // namespace quon
