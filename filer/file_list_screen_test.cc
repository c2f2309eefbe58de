// The file list's window on the grid: paging, scrolling, the cursor bar, marks and the counters.
#include "filer/file_list_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/grid_text.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/scripted_keys.h"
#include "ui/text_output.h"

namespace quon {

namespace {

// Each byte is the colour number times 32 plus 1. Flipping 8 underlines, 4 reverses and 1 hides,
// the same numbers the drawing code passes to FillAttributes as effects.
constexpr uint8_t kPlainWhite = 7 * 32 + 1;            // 225
constexpr uint8_t kUnderlinedWhite = kPlainWhite ^ 8;  // 233
constexpr uint8_t kReverseWhite = kPlainWhite ^ 4;     // 229
constexpr uint8_t kReverseYellow = (6 * 32 + 1) ^ 4;   // 197
constexpr uint8_t kPlainCyan = 5 * 32 + 1;             // 161
constexpr uint8_t kUnderlinedCyan = kPlainCyan ^ 8;    // 169
constexpr uint8_t kInvisibleWhite = kPlainWhite ^ 1;   // 224

// A list of `files` files after `directories` directories, named D01..., F01... .
class FileListWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { scripted_keys::install(); }

  void make_list(int files, int directories = 0) {
    state_.list_text.assign(kListTextLength, ' ');
    screen_.count = files + directories;
    // Numbering runs on across both kinds, so make_list(2, 1) gives D01, F02 and F03.
    for (int line = 1; line <= screen_.count; ++line) {
      bool directory = line <= directories;
      char text[64];
      // Name and blanks fill 8 characters, then come the dot and a 3-character extension, the
      // layout of a real list line.
      std::snprintf(text, sizeof text, "%c%02d     .%s%s  05-01-02 09:05", directory ? 'D' : 'F',
                    line, directory ? "   " : "MID", directory ? "    <dir>" : "     1234");
      set_listing_line(state_, line, text);
      // line_colour takes the code modulo 10, so 15 draws a directory in 5, cyan, and 7 a file in
      // white.
      screen_.entry_codes[line] = directory ? 15 : 7;
    }
    screen_.top = screen_.cursor = 1;
    screen_.bottom = std::min(kListPageLines, screen_.count);
    // The moves repaint only what changes, so the whole page has to be on the grid first.
    draw_page(state_, screen_);
  }

  // The name shown in a window row (columns 3-5).
  std::string shown(int row) { return grid_text(row, 3, 5); }

  // Checks the numbers and the grid together, as the window could move without its text. It suits
  // lists of files only, since it expects an F and two digits in row 3.
  void expect_window(int top, int bottom, int cursor) {
    EXPECT_EQ(screen_.top, top);
    EXPECT_EQ(screen_.bottom, bottom);
    EXPECT_EQ(screen_.cursor, cursor);
    char first[4];
    std::snprintf(first, sizeof first, "F%02d", top);
    EXPECT_EQ(shown(3), first);
  }

  AppState state_;
  FileListScreen screen_;
};

TEST_F(FileListWindowTest, PagingThroughThirtyLines) {
  make_list(30);
  page_forward(state_, screen_);  // to the window's last row first
  expect_window(1, 21, 21);
  page_forward(state_, screen_);  // the last page ends at the last line
  // The last page is filled from the end: 30 - 21 + 1 = 10, not 22.
  expect_window(10, 30, 30);
  // Row 23 is the last inner row, 3 + 21 - 1.
  EXPECT_EQ(shown(23), "F30");
  page_back(state_, screen_);
  expect_window(10, 30, 10);
  page_back(state_, screen_);
  expect_window(1, 21, 1);
  EXPECT_EQ(shown(23), "F21");
  page_back(state_, screen_);  // at the top nothing moves
  expect_window(1, 21, 1);
}

TEST_F(FileListWindowTest, DownAtTheWindowsEdgeScrollsOneRow) {
  make_list(30);
  // The last line of the window, so the next step down has to scroll.
  screen_.cursor = 21;
  // Painting the bar and taking it back, as around a key, lets the attribute checks below show
  // that no underline travels with the scrolled row.
  show_cursor(screen_);
  hide_cursor(screen_);
  move_down(state_, screen_);
  expect_window(2, 22, 22);
  EXPECT_EQ(shown(22), "F21");
  EXPECT_EQ(shown(23), "F22");
  // The row brought in is white until the cursor has been on it and left.
  EXPECT_EQ(attribute_at(23, 2), kPlainWhite);
  EXPECT_EQ(attribute_at(22, 2), kPlainWhite);
  move_up(state_, screen_);
  expect_window(2, 22, 21);
  // Nineteen steps bring the cursor from 21 to 2 inside the window; the twentieth scrolls it to 1.
  for (int i = 0; i < 20; ++i) move_up(state_, screen_);
  expect_window(1, 21, 1);
  EXPECT_EQ(shown(3), "F01");
  move_up(state_, screen_);
  expect_window(1, 21, 1);
}

TEST_F(FileListWindowTest, AShortListHidesTheRowsBelowIt) {
  make_list(5);
  EXPECT_EQ(attribute_at(7, 2), kPlainWhite);
  // Five lines take rows 3 to 7, which leaves these 16 rows; columns 2 to 40 are the full inner
  // width.
  for (int row = 8; row <= 23; ++row) {
    for (int column = 2; column <= 40; ++column) {
      ASSERT_EQ(attribute_at(row, column), kInvisibleWhite) << row << "," << column;
    }
  }
  for (int i = 0; i < 6; ++i) move_down(state_, screen_);
  EXPECT_EQ(screen_.cursor, 5);
  EXPECT_EQ(screen_.top, 1);
}

TEST_F(FileListWindowTest, TheCursorBarUnderlinesOrReversesItsLine) {
  make_list(2, 1);
  show_cursor(screen_);  // a directory: underlined cyan, one column narrower
  EXPECT_EQ(attribute_at(3, 2), kUnderlinedCyan);
  EXPECT_EQ(attribute_at(3, 39), kUnderlinedCyan);
  EXPECT_EQ(attribute_at(3, 40), kPlainCyan);
  hide_cursor(screen_);
  EXPECT_EQ(attribute_at(3, 2), kPlainCyan);
  screen_.cursor = 2;
  // Changes the records only; the colour appears with the next show_cursor.
  toggle_mark(state_, screen_);
  show_cursor(screen_);  // marked: reverse yellow over the whole width
  EXPECT_EQ(attribute_at(4, 2), kReverseYellow);
  EXPECT_EQ(attribute_at(4, 40), kReverseYellow);
  hide_cursor(screen_);
  // The mark's value 4 is itself the reverse effect, so the row stays reversed in its own white
  // once the yellow bar has gone.
  EXPECT_EQ(attribute_at(4, 2), kReverseWhite);
  screen_.cursor = 3;
  show_cursor(screen_);
  EXPECT_EQ(attribute_at(5, 2), kUnderlinedWhite);
}

TEST_F(FileListWindowTest, UnmarkingKeepsTheMarkingOrderOfTheRest) {
  make_list(3, 1);  // line 1 a directory, then A, B, C
  const int a = 2, b = 3, c = 4;
  // Marked out of line order, so a selection sorted by line would fail. Line a lands in the
  // middle, so its removal has to keep b and move c up.
  for (int line : {b, a, c}) {
    screen_.cursor = line;
    toggle_mark(state_, screen_);
  }
  ASSERT_EQ(state_.selection.count, 3);
  screen_.cursor = a;
  toggle_mark(state_, screen_);
  EXPECT_EQ(state_.selection.count, 2);
  EXPECT_EQ(state_.selection.entries[1], b);
  EXPECT_EQ(state_.selection.entries[2], c);
  EXPECT_EQ(screen_.entry_marks[a], 0);
  EXPECT_EQ(screen_.entry_marks[b], kMarked);
  screen_.cursor = 1;  // a directory is never marked
  toggle_mark(state_, screen_);
  EXPECT_EQ(state_.selection.count, 2);
  EXPECT_EQ(screen_.entry_marks[1], 0);
}

TEST_F(FileListWindowTest, HomeClearMarksEveryFileThenNone) {
  make_list(3, 2);
  mark_all_or_none(state_, screen_);
  draw_page(state_, screen_);
  ASSERT_EQ(state_.selection.count, 3);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(state_.selection.entries[k], k + 2);
  EXPECT_EQ(attribute_at(3, 2), kPlainCyan);  // directories stay as they are
  EXPECT_EQ(attribute_at(5, 2), kReverseWhite);
  // Row 7 is the last file's row and column 40 the end of its bar.
  EXPECT_EQ(attribute_at(7, 40), kReverseWhite);
  mark_all_or_none(state_, screen_);
  draw_page(state_, screen_);
  EXPECT_EQ(state_.selection.count, 0);
  for (int line = 1; line <= 5; ++line) EXPECT_EQ(screen_.entry_marks[line], 0);
  EXPECT_EQ(attribute_at(5, 2), kPlainWhite);
}

TEST(FileListCountersTest, FreeSpaceIsGroupedByThousands) {
  struct Case {
    int64_t bytes;
    const char* text;
  };
  for (const Case& c : {Case{1234567, "<1,234,567 bytes free>"}, Case{123, "<123 bytes free>"},
                        Case{123456, "<123,456 bytes free>"}, Case{0, "<0 bytes free>"},
                        Case{1000, "<1,000 bytes free>"},
                        Case{12345678901, "<12,345,678,901 bytes free>"}, Case{-1, ""}}) {
    EXPECT_EQ(free_text(c.bytes), c.text) << c.bytes;
  }
  // More digits than the machine's ten: every one is given, and the largest still fits the frame.
  std::string largest = free_text(INT64_MAX);
  EXPECT_EQ(largest, "<9,223,372,036,854,775,807 bytes free>");
  EXPECT_LE(largest.size(), 39u);
}

TEST(FileListCountersTest, CountTextNamesTheFiles) {
  EXPECT_EQ(count_text(9), "<9 files>");
  // 750 is the most entries a listing gives; the extra overflow line is not counted.
  EXPECT_EQ(count_text(750), "<750 files>");
}

TEST(FileListCountersTest, TheFrameCarriesBothTextsCentredInCyan) {
  scripted_keys::install();
  ScratchDirectory scratch;
  AppState state;
  std::string error;
  // The bottom text needs a drive that can be asked for its free space, so drive 3 is mapped to a
  // scratch directory.
  ASSERT_EQ(
      start_dos_machine(state.machine, ("C=" + scratch.path()).c_str(), scratch.path(), error), 0);
  state.current_drive = 3;
  state.drive_paths[3] = "C:\\";
  FileListScreen screen;
  screen.shown_count = 9;
  draw_frame_and_counters(state, screen);
  // The row has 41 columns: a corner, 14 line characters, 9 of text, 16 line characters and a
  // corner. The text therefore starts at column 16, where the colour is checked below.
  EXPECT_EQ(grid_text(2, 1, 41),
            "\x9C" + std::string(14, '\x95') + "<9 files>" + std::string(16, '\x95') + "\x9D");
  // Other programs write to the disk meanwhile, so the drawn figure is judged by its form, its
  // place and its distance from a reading taken now, not by equality with that reading.
  std::string bottom = grid_text(24, 1, 41);
  size_t open = bottom.find('<');
  size_t close = bottom.find('>');
  // Both positions must exist before the substr below can use them.
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(close, std::string::npos);
  std::string free = bottom.substr(open, close - open + 1);
  std::string digits;
  // Leaves out the opening bracket and the 12 closing characters: "<1,234 bytes free>" has 18, so
  // the 5 of "1,234" are read.
  for (char c : free.substr(1, free.size() - std::string(" bytes free>").size() - 1)) {
    if (c != ',') digits += c;
  }
  // stoll throws on an empty string, so the test has to stop here.
  ASSERT_FALSE(digits.empty());
  EXPECT_EQ(free_text(std::stoll(digits)), free);  // digits grouped by threes, the words after
  // open counts from 0 and screen columns from 1.
  EXPECT_EQ(static_cast<int>(open) + 1, CentredColumn(39, static_cast<int>(free.size())));
  // Allows the free space to change by less than 2 to the power 30 bytes between drawing and
  // reading.
  EXPECT_LT(std::llabs(std::stoll(digits) - dos_free_space(state.machine, 3)), 1LL << 30);
  EXPECT_EQ(grid_text(24, 1, 1), "\x9E");
  EXPECT_EQ(attribute_at(2, 16), kPlainCyan);
  EXPECT_EQ(attribute_at(24, 40), kPlainCyan);
  EXPECT_EQ(grid_text(12, 1, 1), "\x96");
  EXPECT_EQ(grid_text(12, 41, 41), "\x96");

  // shown_count is still 9, so it is the error alone that empties the rows, and the new frame must
  // cover the texts drawn before.
  screen.disk_error = kUnreadableListing;  // no counters after a disk error
  draw_frame_and_counters(state, screen);
  EXPECT_EQ(grid_text(2, 2, 40), std::string(39, '\x95'));
  EXPECT_EQ(grid_text(24, 2, 40), std::string(39, '\x95'));
}

}  // namespace

}  // namespace quon

namespace quon {

namespace {

TEST(FileListPathRowTest, ADeepPathStaysOnRowOne) {
  scripted_keys::install();
  AppState state;
  state.current_drive = 3;
  std::string path = "C:\\";
  // Each directory adds 12 characters to the 3 of the root, 147 in all. The digit restarts after
  // 9, so the twelfth name ends in D1.
  for (int i = 0; i < 12; ++i) path += "DIRECTRY.D" + std::to_string(i % 10) + "\\";
  state.drive_paths[3] = path;  // 147 characters
  draw_path_row(state);
  std::string row = grid_text(1);
  // Leading directories folded into "\..\", the last one kept whole.
  EXPECT_EQ(row.substr(0, 22), "[path] C:\\DIRECTRY.D0\\");
  EXPECT_NE(row.find("\\..\\"), std::string::npos);
  // Takes the 12 characters that end at the last non-blank one, which is the length of one
  // directory with its backslash.
  EXPECT_EQ(row.substr(row.find_last_not_of(' ') - 11, 12), "DIRECTRY.D1\\");
  EXPECT_EQ(grid_text(2), std::string(80, ' '));  // nothing ran over
  // The last column still has the row's underlined cyan, so the colour spans the full width.
  EXPECT_EQ(attribute_at(1, 80), (5 * 32 + 1) ^ 8);
  state.drive_paths[3] = "C:\\SONGS\\";
  draw_path_row(state);
  // 16 characters and 64 blanks make 80: a shorter path must wipe the rest of the long one.
  EXPECT_EQ(grid_text(1), "[path] C:\\SONGS\\" + std::string(64, ' '));
}

}  // namespace

}  // namespace quon
