// The tree screen on the in-memory grid over real temporary directories: what it shows when it
// opens, moving, the file check window, and what each way of leaving gives back.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "base/sjis.h"
#include "filer/directory_tree.h"
#include "tests/support/english_texts.h"
#include "tests/support/grid_text.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/scripted_keys.h"
#include "tests/support/working_directory_guard.h"
#include "ui/function_key_bar.h"
#include "ui/screen_grid.h"

namespace quon {

namespace {

using scripted_keys::special;
using scripted_keys::text;

constexpr uint8_t kPlainCyan = 5 * 32 + 1;
constexpr uint8_t kReverseCyan = kPlainCyan ^ 4;
constexpr uint8_t kUnderlinedCyan = kPlainCyan ^ 8;
constexpr uint8_t kPlainWhite = 7 * 32 + 1;
constexpr uint8_t kPlainRed = 2 * 32 + 1;
constexpr uint8_t kPlainMagenta = 3 * 32 + 1;
constexpr uint8_t kPlainBlue = 1 * 32 + 1;

// The grid as it stood each time a screen asked for a key, and work to do before a given key.
// Each key of a script is followed by a pause (add_keys), so a key is taken only when a screen
// reads again.
std::vector<ScreenGrid> shown;
std::map<size_t, std::function<void()>> before_key;
bool after_pause = true;

bool watching_next_key(HostKey& key, int timeout_ms) {
  std::deque<HostKey>& script = scripted_keys::script();
  if (!script.empty()) {
    bool pause = script.front().kind == HostKey::kBytes && script.front().bytes.empty();
    if (!pause && after_pause) {
      shown.push_back(the_screen().grid);
      if (auto work = before_key.find(shown.size() - 1); work != before_key.end()) work->second();
    }
    after_pause = pause;
  }
  return scripted_keys::next_key(key, timeout_ms);
}

void add_keys(std::initializer_list<HostKey> keys) {
  for (const HostKey& key : keys) scripted_keys::add({key, scripted_keys::idle()});
}

class TreeScreenTest : public ::testing::Test {
 protected:
  // Drive A is the scratch directory, B has no mount, C is a second directory.
  void SetUp() override {
    scripted_keys::install();
    the_screen().host.next_key = watching_next_key;
    shown.clear();
    before_key.clear();
    after_pause = true;
    second_ = scratch_.directory("second");
    first_ = scratch_.directory("first");
  }

  void start(const std::string& path = "A:\\") {
    std::string error;
    std::string setting = "A=" + first_ + ";C=" + second_;
    ASSERT_EQ(start_dos_machine(state_.machine, setting.c_str(), first_, error), 0) << error;
    state_.current_drive = 1;
    state_.drive_count = 3;
    state_.drive_paths[1] = path;
    state_.file_mask = "*.*";
    static constexpr const char* kMasks[] = {"*.mm2", "*.sng", "*.rcp", "*.mid", "*.*"};
    for (int slot = 6; slot <= 10; ++slot) {
      state_.trimmed_masks[slot] = kMasks[slot - 6];
      state_.mask_slots[slot] = std::string(kMasks[slot - 6]) + "  ";
    }
    state_.mask_index = 10;
    // The file list's screen under the tree: a mark in every cell, and the bar on row 25.
    for (int row = 1; row <= 24; ++row) {
      for (int column = 1; column <= 80; ++column) {
        the_screen().grid.at(row, column).code = static_cast<uint16_t>('a' + (row + column) % 26);
      }
    }
    FunctionKeyBar(1, 0, "", state_.mask_slots, state_.trimmed_masks, state_.mask_index);
    before_ = the_screen().grid;
  }

  int run(std::initializer_list<HostKey> keys) {
    add_keys(keys);
    return run_tree(state_, 1, 41, kCyan);
  }

  std::string first(const std::string& relative) { return first_ + "/" + relative; }

  static std::string row_text(const ScreenGrid& grid, int row, int from, int to) {
    ScreenGrid now = the_screen().grid;
    the_screen().grid = grid;
    std::string text = grid_text(row, from, to);
    the_screen().grid = now;
    return text;
  }
  static bool same_cells(const ScreenGrid& a, const ScreenGrid& b) {
    for (size_t i = 0; i < a.cells.size(); ++i) {
      if (a.cells[i].code != b.cells[i].code || a.cells[i].attribute != b.cells[i].attribute ||
          a.cells[i].half != b.cells[i].half) {
        return false;
      }
    }
    return true;
  }

  WorkingDirectoryGuard working_directory_;
  ScratchDirectory scratch_;
  std::string first_, second_;
  AppState state_;
  ScreenGrid before_;
};

std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

TEST_F(TreeScreenTest, OpensOnTheCurrentDirectoryOfTheTreeOfXYAndZ) {
  std::filesystem::create_directories(first("X/Y"));
  std::filesystem::create_directories(first("Z"));
  scratch_.file("first/X/Y/a.mid");
  scratch_.file("first/X/Y/b.slg");
  scratch_.file("first/X/song.mid");
  start("A:\\X\\Y\\");
  EXPECT_EQ(run({special(kKeyUp), text("\x1b")}), 0);
  ASSERT_EQ(shown.size(), 2u);
  const ScreenGrid& open = shown[0];

  // Row 1: the path under the cursor; row 2: the box's top with the count text centred.
  EXPECT_EQ(row_text(open, 1, 1, 80), padded("[path] A:\\X\\Y\\", 80));
  EXPECT_EQ(open.at(1, 1).attribute, kUnderlinedCyan);
  EXPECT_EQ(row_text(open, 2, 18, 26), "<4 dir's>");
  EXPECT_EQ(open.at(2, 1).code, kFrameTopLeft);
  EXPECT_EQ(open.at(2, 45).code, kFrameTopRight);
  EXPECT_EQ(open.at(2, 17).code, kFrameHorizontal);
  // The tree lines from column 3: A:\, ├X, │└Y, └Z.
  EXPECT_EQ(row_text(open, 3, 2, 44), padded(" A:\\", 43));
  EXPECT_EQ(row_text(open, 4, 2, 44), padded(" \x86\xC5X", 43));
  EXPECT_EQ(row_text(open, 5, 2, 44), padded(" \x86\xA5\x86\xB9Y", 43));
  EXPECT_EQ(row_text(open, 6, 2, 44), padded(" \x86\xB9Z", 43));
  EXPECT_EQ(row_text(open, 7, 2, 44), std::string(43, ' '));
  EXPECT_EQ(open.at(4, 3).code, 0x86C5);
  EXPECT_EQ(open.at(4, 3).half, kLeftHalf);
  // The cursor is on Y, the current directory: underlined over columns 2-43.
  for (int column = 2; column <= 43; ++column) {
    EXPECT_EQ(open.at(5, column).attribute, kUnderlinedCyan) << column;
    EXPECT_EQ(open.at(4, column).attribute, kPlainCyan) << column;
  }
  // The file check window: Y's files, three names to a row of 14 columns.
  EXPECT_EQ(row_text(open, 19, 2, 44), padded(" A.MID         B.SLG", 43));
  EXPECT_EQ(open.at(19, 3).attribute, kPlainWhite);
  EXPECT_EQ(open.at(18, 1).code, kFrameTopLeft);
  EXPECT_EQ(open.at(24, 45).code, kFrameBottomRight);
  // Right of the boxes the screen turns blue; its characters stay.
  EXPECT_EQ(open.at(2, 46).attribute, kPlainBlue);
  EXPECT_EQ(open.at(24, 80).attribute, kPlainBlue);
  EXPECT_EQ(open.at(10, 60).code, before_.at(10, 60).code);

  // Up: the cursor on X, Y shown reversed as the current directory, X's files in the window.
  const ScreenGrid& moved = shown[1];
  EXPECT_EQ(moved.at(4, 2).attribute, kUnderlinedCyan);
  EXPECT_EQ(moved.at(5, 2).attribute, kReverseCyan);
  EXPECT_EQ(moved.at(5, 43).attribute, kReverseCyan);
  EXPECT_EQ(row_text(moved, 19, 2, 44), padded(" SONG.MID", 43));
  EXPECT_EQ(row_text(moved, 1, 1, 80), padded("[path] A:\\X\\", 80));

  // Esc: the file list's screen is back, cell for cell.
  EXPECT_TRUE(same_cells(the_screen().grid, before_));
  EXPECT_EQ(state_.drive_paths[1], "A:\\X\\Y\\");
}

TEST_F(TreeScreenTest, ADoubleByteNameWithTheSecondByte5CIsShownAndTaken) {
  // 表 is 95 5C.
  std::filesystem::create_directories(first("表/Inner"));
  scratch_.file("first/表/Inner/deep.mid");
  start();
  EXPECT_EQ(run({special(kKeyDown), special(kKeyDown), text("\r")}), 1);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(row_text(shown[1], 4, 3, 8), "\x86\xB9\x95\x5C  ");
  EXPECT_EQ(shown[1].at(4, 5).code, 0x955C);
  EXPECT_EQ(shown[1].at(4, 6).half, kRightHalf);
  EXPECT_EQ(row_text(shown[2], 5, 3, 12), "  \x86\xB9INNER ");
  EXPECT_EQ(row_text(shown[2], 1, 1, 80), padded("[path] A:\\\x95\x5C\\INNER\\", 80));
  EXPECT_EQ(row_text(shown[2], 19, 3, 16), "DEEP.MID      ");
  EXPECT_EQ(state_.drive_paths[1], "A:\\\x95\x5C\\INNER\\");
  // Enter with a new directory: the file list's area is cleared for its new listing.
  EXPECT_EQ(grid_text(10, 1, 41), std::string(41, ' '));
  EXPECT_EQ(attribute_at(10, 1), kPlainCyan);
  EXPECT_EQ(the_screen().grid.at(10, 42).code, before_.at(10, 42).code);
}

TEST_F(TreeScreenTest, TheCountTextIsCentredOnTheBoxWithHalvesToEven) {
  struct Case {
    int directories;
    std::string text;
    int column;  // 1 + (43 - length) / 2
  } cases[] = {
      {0, "<1 dir's>", 18},
      {10, "<11 dir's>", 18},  // 17.5 goes to the even 18
      {99, "<100 dir's>", 17},
  };
  int made = 0;
  for (const Case& c : cases) {
    SetUp();
    for (; made < c.directories; ++made) {
      std::filesystem::create_directory(first("D" + std::to_string(made)));
    }
    start();
    EXPECT_EQ(run({text("\x1b")}), 0);
    ASSERT_EQ(shown.size(), 1u);
    int end = c.column + static_cast<int>(c.text.size());
    EXPECT_EQ(row_text(shown[0], 2, c.column - 1, end), "\x95" + c.text + "\x95") << c.text;
  }
}

TEST_F(TreeScreenTest, EscRestoresDriveAndMask) {
  std::filesystem::create_directories(first("X"));
  std::filesystem::create_directories(second_ + "/OTHER");
  start("A:\\X\\");
  // Drive 3 with a digit, the mask of F6 ("&"), then Esc.
  EXPECT_EQ(run({text("3"), text("&"), text("\x1b")}), 0);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(row_text(shown[1], 3, 3, 16), padded("C:\\", 14));
  EXPECT_EQ(row_text(shown[1], 4, 3, 16), padded("\x86\xB9OTHER", 14));
  EXPECT_EQ(state_.current_drive, 1);
  EXPECT_EQ(state_.file_mask, "*.*");
  EXPECT_EQ(state_.mask_index, 10);
  EXPECT_EQ(state_.drive_paths[1], "A:\\X\\");
  EXPECT_EQ(state_.drive_paths[3], "C:\\");  // filled inside the tree, and kept
  EXPECT_TRUE(same_cells(the_screen().grid, before_));
}

TEST_F(TreeScreenTest, EnterAnswersWhetherAnythingChanged) {
  std::filesystem::create_directories(first("X"));
  struct Case {
    std::initializer_list<HostKey> keys;
    int answer;
    const char* path;
    const char* mask;
  } cases[] = {
      {{text("\r")}, 0, "A:\\X\\", "*.*"},                // nothing moved, nothing changed
      {{text("&"), text("\r")}, 1, "A:\\X\\", "*.mm2"},   // only the mask
      {{special(kKeyUp), text("\r")}, 1, "A:\\", "*.*"},  // another directory
      {{special(kKeyUp), special(kKeyDown), text("\r")}, 0, "A:\\X\\", "*.*"},
  };
  for (const Case& c : cases) {
    SetUp();
    start("A:\\X\\");
    add_keys(c.keys);
    EXPECT_EQ(run_tree(state_, 1, 41, kCyan), c.answer) << c.path;
    EXPECT_EQ(state_.drive_paths[1], c.path);
    EXPECT_EQ(state_.file_mask, c.mask);
    if (c.answer == 0) {
      EXPECT_TRUE(same_cells(the_screen().grid, before_)) << c.path;
    }
  }
}

TEST_F(TreeScreenTest, ShiftEnterDoesNothing) {
  std::filesystem::create_directories(first("X"));
  start("A:\\X\\");
  HostKey shift_enter = text("\r");
  shift_enter.shift = true;
  EXPECT_EQ(run({special(kKeyUp), shift_enter, text("\x1b")}), 0);
  EXPECT_EQ(shown.size(), 3u);  // still in the tree after Shift+Enter
  EXPECT_EQ(state_.drive_paths[1], "A:\\X\\");
}

TEST_F(TreeScreenTest, ADriveThatCannotBeReadShowsOneRedLine) {
  std::filesystem::create_directories(first("X"));
  start("A:\\X\\");
  state_.drive_paths[2] = "B:\\OLD\\";
  EXPECT_EQ(run({text("2"), text("f"), text("\r")}), 1);
  ASSERT_EQ(shown.size(), 3u);
  const ScreenGrid& grid = shown[1];
  EXPECT_TRUE(same_cells(shown[2], grid));  // F did nothing on the message line
  EXPECT_EQ(row_text(grid, 3, 3, 30), "          can't read disk !!");
  EXPECT_EQ(grid.at(3, 13).attribute, kPlainRed ^ 8);  // the cursor is on it
  EXPECT_EQ(
      row_text(grid, 2, 2, 44),
      std::string(43, grid.at(2, 2).code == kFrameHorizontal ? '\x95' : ' '));  // no count text
  EXPECT_EQ(row_text(grid, 1, 1, 80), padded("[path] B:\\", 80));
  EXPECT_EQ(state_.current_drive, 2);
  EXPECT_EQ(state_.drive_paths[2], "B:\\");  // set back to the root
}

TEST_F(TreeScreenTest, TheCheckWindowShowsFifteenFilesAndWhatHasGone) {
  std::filesystem::create_directories(first("MANY"));
  std::filesystem::create_directories(first("GONE"));
  for (int i = 1; i <= 20; ++i) scratch_.file("first/MANY/S" + std::to_string(100 + i) + ".MID");
  scratch_.file("first/MANY/other.txt");
  start("A:\\");
  state_.file_mask = "*.mid";
  before_key[0] = [&] { std::filesystem::remove_all(first("GONE")); };
  // Down onto GONE (removed after the tree was read), Down onto MANY, then T.
  EXPECT_EQ(run({special(kKeyDown), special(kKeyDown), text("t"), text("\x1b")}), 0);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(row_text(shown[1], 20, 14, 30), "path not found !!");
  EXPECT_EQ(row_text(shown[1], 22, 8, 36), "retry getting tree structure.");
  EXPECT_EQ(shown[1].at(20, 2).attribute, kPlainRed);
  EXPECT_EQ(shown[1].at(22, 44).attribute, kPlainRed);
  const ScreenGrid& many = shown[2];
  EXPECT_EQ(row_text(many, 19, 2, 44), " S101.MID      S102.MID      S103.MID      ");
  EXPECT_EQ(row_text(many, 23, 2, 44), " S113.MID      S114.MID      S115.MID      ");
  // After T the tree no longer holds GONE.
  EXPECT_EQ(row_text(shown[3], 2, 18, 26), "<2 dir's>");
  EXPECT_EQ(row_text(shown[3], 4, 3, 10), "\x86\xB9MANY  ");
}

TEST_F(TreeScreenTest, AThousandDirectoriesEndWithTheOverflowLine) {
  for (int i = 0; i < 1005; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "D%04d", i);
    std::filesystem::create_directory(first(name));
  }
  // The file list shows D0998, the thousandth entry: the window opens on the last page.
  start("A:\\D0998\\");
  // Down onto the overflow line, where F and Enter do nothing; Up; Esc.
  EXPECT_EQ(run({special(kKeyDown), text("f"), text("\r"), special(kKeyUp), text("\x1b")}), 0);
  ASSERT_EQ(shown.size(), 5u);
  const ScreenGrid& open = shown[0];
  EXPECT_EQ(row_text(open, 2, 16, 27), "<1000 dir's>");  // 1 + 15.5, the even 16
  EXPECT_EQ(row_text(open, 3, 3, 16), padded("\x86\xC5"
                                             "D0986",
                                             14));
  EXPECT_EQ(row_text(open, 15, 3, 16), padded("\x86\xC5"
                                              "D0998",
                                              14));
  EXPECT_EQ(open.at(15, 3).attribute, kUnderlinedCyan);
  EXPECT_EQ(row_text(open, 16, 3, 40), "    ------ exist more dir's ... ------");
  EXPECT_EQ(open.at(16, 7).attribute, kPlainMagenta);
  EXPECT_EQ(open.at(16, 2).attribute, kPlainCyan);
  const ScreenGrid& on_overflow = shown[1];
  EXPECT_EQ(on_overflow.at(16, 7).attribute, kPlainMagenta ^ 8);
  EXPECT_EQ(on_overflow.at(15, 3).attribute, kReverseCyan);
  EXPECT_EQ(row_text(on_overflow, 19, 2, 44), std::string(43, ' '));  // no files to show
  EXPECT_TRUE(same_cells(shown[2], on_overflow));
  EXPECT_TRUE(same_cells(shown[3], on_overflow));
  EXPECT_EQ(shown[4].at(16, 7).attribute, kPlainMagenta);
  EXPECT_EQ(shown[4].at(15, 3).attribute, kUnderlinedCyan);
}

TEST_F(TreeScreenTest, TheCurrentDirectoryStandsInTheSeventhRowAndTheWindowScrolls) {
  for (int i = 0; i < 30; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "D%02d", i);
    std::filesystem::create_directory(first(name));
  }
  start("A:\\D15\\");
  // D15 is entry 17: rows 3-16 show entries 11-24. Up six times reaches the top row, the seventh
  // scrolls; Roll Down then pages back by fourteen.
  EXPECT_EQ(run({special(kKeyUp), special(kKeyUp), special(kKeyUp), special(kKeyUp),
                 special(kKeyUp), special(kKeyUp), special(kKeyUp), special(kKeyRollDown),
                 special(kKeyRollDown), text("\x1b")}),
            0);
  ASSERT_EQ(shown.size(), 10u);
  EXPECT_EQ(row_text(shown[0], 9, 3, 8),
            "\x86\xC5"
            "D15 ");
  EXPECT_EQ(shown[0].at(9, 2).attribute, kUnderlinedCyan);
  EXPECT_EQ(row_text(shown[0], 3, 3, 8),
            "\x86\xC5"
            "D09 ");
  EXPECT_EQ(row_text(shown[0], 16, 3, 8),
            "\x86\xC5"
            "D22 ");
  EXPECT_EQ(shown[6].at(3, 2).attribute, kUnderlinedCyan);  // on D09, the window's top row
  // The seventh Up scrolls the window down by one row and writes D08 into row 3.
  const ScreenGrid& scrolled = shown[7];
  EXPECT_EQ(row_text(scrolled, 3, 3, 8),
            "\x86\xC5"
            "D08 ");
  EXPECT_EQ(row_text(scrolled, 4, 3, 8),
            "\x86\xC5"
            "D09 ");
  EXPECT_EQ(row_text(scrolled, 16, 3, 8),
            "\x86\xC5"
            "D21 ");
  EXPECT_EQ(scrolled.at(10, 2).attribute, kReverseCyan);  // D15, the current entry, moved down
  EXPECT_EQ(row_text(scrolled, 1, 1, 12), "[path] A:\\D0");
  // Roll Down on the top row: fourteen back would pass the first line, so the first page; a
  // second Roll Down has nowhere to go.
  EXPECT_EQ(row_text(shown[8], 3, 3, 6), "A:\\ ");
  EXPECT_EQ(row_text(shown[8], 16, 3, 8),
            "\x86\xC5"
            "D12 ");
  EXPECT_TRUE(same_cells(shown[9], shown[8]));
  EXPECT_EQ(shown[9].at(3, 2).attribute, kUnderlinedCyan);
}

TEST_F(TreeScreenTest, ANewMaskAndADriveTakenInTheTreeAndLeftWithEsc) {
  scratch_.file("first/a.mid");
  scratch_.file("first/b.slg");
  std::filesystem::create_directories(second_ + "/OTHER");
  start();
  // M and the mask *.slg: the check window follows at once. Then L and c: drive C. Then Esc.
  EXPECT_EQ(run({text("m"), text("*"), text("."), text("s"), text("l"), text("g"), text("\r"),
                 text("l"), text("c"), text("\r"), text("\x1b")}),
            0);
  ASSERT_EQ(shown.size(), 11u);
  EXPECT_EQ(row_text(shown[0], 19, 3, 30), padded("A.MID", 14) + padded("B.SLG", 14));
  const ScreenGrid& masked = shown[7];  // the tree again, after the mask entry
  EXPECT_EQ(row_text(masked, 19, 3, 30), padded("B.SLG", 28));
  const ScreenGrid& on_c = shown[10];
  EXPECT_EQ(row_text(on_c, 3, 3, 16), padded("C:\\", 14));
  EXPECT_EQ(row_text(on_c, 4, 3, 16), padded("\x86\xB9OTHER", 14));
  // Esc: drive and mask as they were; the new mask stays in the history.
  EXPECT_EQ(state_.current_drive, 1);
  EXPECT_EQ(state_.file_mask, "*.*");
  EXPECT_EQ(state_.trimmed_masks[10], "*.slg");
  EXPECT_EQ(state_.mask_index, 9);  // the saved mask's slot in the history
  EXPECT_EQ(state_.drive_paths[3], "C:\\");
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(grid_text(row), row_text(before_, row, 1, 80)) << row;
  }
}

// The grids the screen had shown when it asked the terminal to show them.
std::vector<ScreenGrid> presented;
void keep_presented(bool) {
  presented.push_back(the_screen().grid);
}

TEST_F(TreeScreenTest, InEnglishInTheOriginalsCellsAndColours) {
  // The waiting texts, the count, a directory gone since the scan, and drive B that cannot be
  // read, with the original texts and then in English.
  std::vector<ScreenGrid> grids[2];
  for (bool in_english : {false, true}) {
    SetUp();
    std::optional<EnglishTexts> english;
    if (in_english) english.emplace();
    the_screen().host.present = keep_presented;
    presented.clear();
    std::filesystem::create_directories(first("GONE"));
    std::filesystem::create_directories(first("X"));
    start("A:\\");
    before_key[0] = [&] { std::filesystem::remove_all(first("GONE")); };
    EXPECT_EQ(run({special(kKeyDown), text("2"), text("\x1b")}), 0);
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_FALSE(presented.empty());
    grids[in_english] = {presented.front(), shown[0], shown[1], shown[2]};
    the_screen().host.present = nullptr;
  }
  const std::vector<ScreenGrid>& english = grids[1];
  EXPECT_EQ(row_text(english[0], 1, 31, 48), "  please wait ... ");
  EXPECT_EQ(row_text(english[0], 8, 16, 29), " drive ->  A: ");
  EXPECT_EQ(row_text(english[0], 10, 14, 30), "  now reading ...");
  EXPECT_EQ(row_text(english[0], 21, 13, 31), " file check window ");
  EXPECT_EQ(row_text(english[1], 2, 18, 26), "<3 dir's>");
  EXPECT_EQ(row_text(english[2], 20, 14, 30), "path not found !!");
  EXPECT_EQ(row_text(english[2], 22, 8, 36), "press T to read the tree anew");
  EXPECT_EQ(row_text(english[3], 3, 3, 30), "          can't read disk !!");
  for (size_t i = 0; i < english.size(); ++i) {
    expect_same_colours(grids[0][i], english[i], "the tree, grid " + std::to_string(i));
  }
}

}  // namespace

}  // namespace quon
