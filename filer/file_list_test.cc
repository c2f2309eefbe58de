// The file list over a real temporary directory: listings and their messages, moving through
// directories, the keys that change the list, start the processing or hand a command over.
#include "filer/file_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/sjis.h"
#include "tests/support/english_texts.h"
#include "tests/support/grid_text.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/scripted_keys.h"
#include "tests/support/working_directory_guard.h"
#include "ui/keyboard.h"
#include "ui/screen_grid.h"

namespace quon {

namespace {

using scripted_keys::special;
using scripted_keys::text;

constexpr uint8_t kPlainRed = 2 * 32 + 1;
constexpr uint8_t kPlainYellow = 6 * 32 + 1;
constexpr uint8_t kPlainMagenta = 3 * 32 + 1;
constexpr uint8_t kPlainWhite = 7 * 32 + 1;
constexpr uint8_t kReverseWhite = kPlainWhite ^ 4;
constexpr uint8_t kUnderlinedCyan = (5 * 32 + 1) ^ 8;

class FileListTest : public ::testing::Test {
 protected:
  // Drive C is the scratch directory, D has no mount, E is a second directory.
  void SetUp() override {
    scripted_keys::install();
    second_ = scratch_.directory("second");
    setting_ = "C=" + scratch_.path() + "/c;E=" + second_;
    scratch_.directory("c");
  }

  void start(const std::string& path = "C:\\") {
    std::string error;
    ASSERT_EQ(start_dos_machine(state_.machine, setting_.c_str(), scratch_ / "c", error), 0)
        << error;
    state_.current_drive = 3;
    state_.drive_count = 5;
    state_.drive_paths[3] = path;
    state_.file_mask = "*.*";
    static constexpr const char* kMasks[] = {"*.mm2", "*.sng", "*.rcp", "*.mid", "*.*"};
    for (int slot = 6; slot <= 10; ++slot) {
      state_.trimmed_masks[slot] = kMasks[slot - 6];
      state_.mask_slots[slot] = kMasks[slot - 6];
    }
    state_.mask_index = 10;
    state_.switches.merger = SwitchState::kOn;
    state_.switches.compiler = SwitchState::kOn;
    open_file_list(state_, screen_);
  }

  std::string file(const std::string& relative) { return scratch_.file("c/" + relative, "x"); }

  // One key as the loop takes it: read (so Shift is known), the bar painted back, then acted on.
  // Keys after the first are for the screen that the first one opens.
  FileListStep press(HostKey key, std::initializer_list<HostKey> then = {}) {
    scripted_keys::add({key});
    scripted_keys::add(then);
    present_cursor(state_, screen_);
    std::string read = WaitKey();
    hide_cursor(screen_);
    return act_on_key(state_, screen_, read, request_);
  }

  int line_named(const std::string& name12) {
    for (int line = 1; line <= screen_.count; ++line) {
      if (list_line(state_, line).substr(0, 12) == name12) return line;
    }
    return 0;
  }
  void put_cursor_on(int line) {
    ASSERT_GT(line, 0);
    while (screen_.cursor < line) move_down(state_, screen_);
    while (screen_.cursor > line) move_up(state_, screen_);
  }

  WorkingDirectoryGuard working_directory_;
  ScratchDirectory scratch_;
  std::string second_;
  std::string setting_;
  AppState state_;
  FileListScreen screen_;
  HandOverRequest request_;
};

TEST_F(FileListTest, StepUpPutsTheCursorOnTheDirectoryJustLeft) {
  scratch_.directory("c/SONGS/OLD");
  for (int i = 0; i < 40; ++i) file("SONGS/S" + std::to_string(i) + ".MID");
  start("C:\\SONGS\\OLD\\");
  ASSERT_EQ(list_line(state_, 1).substr(0, 12), "..          ");
  EXPECT_EQ(press(text("\r")), FileListStep::kGoOn);
  EXPECT_EQ(state_.drive_paths[3], "C:\\SONGS\\");
  EXPECT_EQ(grid_text(1, 1, 16), "[path] C:\\SONGS\\");
  int old = line_named("OLD         ");
  ASSERT_GT(old, 0);
  EXPECT_EQ(screen_.cursor, old);
  // In the window's first row when 20 lines follow it; else the window shows the last 21.
  EXPECT_EQ(screen_.top, old + 20 <= screen_.count ? old : screen_.count - 20);
  EXPECT_EQ(screen_.count, 42);
  EXPECT_EQ(grid_text(2, 16, 25), "<42 files>");

  put_cursor_on(old);  // and down again
  press(text("\r"));
  EXPECT_EQ(state_.drive_paths[3], "C:\\SONGS\\OLD\\");
  EXPECT_EQ(screen_.cursor, 1);
}

TEST_F(FileListTest, StepUpSkipsASecondByteThatLooksLikeABackslash) {
  // 表 is 95 5C in Shift-JIS: its second byte must not be taken for the path's separator.
  scratch_.directory("c/表/SUB");
  const std::string hyo = sjis("表");
  start("C:\\" + hyo + "\\SUB\\");
  ASSERT_EQ(state_.drive_paths[3], "C:\\" + hyo + "\\SUB\\");
  press(text("\r"));
  EXPECT_EQ(state_.drive_paths[3], "C:\\" + hyo + "\\");
  EXPECT_EQ(list_line(state_, screen_.cursor).substr(0, 12), "SUB         ");
  put_cursor_on(1);  // ".." again
  press(text("\r"));
  EXPECT_EQ(state_.drive_paths[3], "C:\\");
  EXPECT_EQ(list_line(state_, screen_.cursor).substr(0, 12), hyo + std::string(10, ' '));
  EXPECT_EQ(grid_text(1, 1, 10), "[path] C:\\");
}

TEST_F(FileListTest, InEnglishInTheOriginalsCellsAndColours) {
  // The list, its key bar and its message line: the bar's F1 label and the overflow line are
  // the English texts that differ here.
  file("A.MID");
  ScreenGrid shown[2][2];
  for (bool in_english : {false, true}) {
    SetUp();
    std::optional<EnglishTexts> english;
    if (in_english) english.emplace();
    start();
    shown[in_english][0] = the_screen().grid;
    press(text("&"));  // F6: *.mm2, which nothing matches
    shown[in_english][1] = the_screen().grid;
  }
  the_screen().grid = shown[1][0];
  EXPECT_EQ(grid_text(1, 1, 10), "[path] C:\\");
  EXPECT_EQ(grid_text(2, 16, 24), "<1 files>");
  EXPECT_EQ(grid_text(25, 4, 38), "Drive   Tree  Filer  Editor  Mask  ");
  the_screen().grid = shown[1][1];
  EXPECT_EQ(grid_text(3, 3, 39), std::string(11, ' ') + "file not found" + std::string(12, ' '));
  EXPECT_EQ(grid_text(2, 16, 24), "<0 files>");
  expect_same_colours(shown[0][0], shown[1][0], "the file list");
  expect_same_colours(shown[0][1], shown[1][1], "the file list's message");
}

TEST_F(FileListTest, NothingMatchingInARootSaysFileNotFound) {
  file("A.MID");
  start();
  press(text("&"));  // F6: *.mm2
  EXPECT_EQ(state_.file_mask, "*.mm2");
  EXPECT_EQ(screen_.count, 1);
  EXPECT_EQ(grid_text(3, 3, 39), std::string(11, ' ') + "file not found" + std::string(12, ' '));
  EXPECT_EQ(attribute_at(3, 2), kPlainYellow);
  EXPECT_EQ(grid_text(2, 16, 24), "<0 files>");
  EXPECT_NE(grid_text(24, 2, 40).find("bytes free>"), std::string::npos);
  press(text(" "));  // the message line is never marked
  EXPECT_EQ(state_.selection.count, 0);
}

TEST_F(FileListTest, ADriveWithoutMountCannotBeRead) {
  start();
  press(text("4"));  // D: has no mount
  EXPECT_EQ(state_.current_drive, 4);
  EXPECT_EQ(state_.drive_paths[4], "D:\\");
  EXPECT_EQ(grid_text(3, 3, 39), std::string(9, ' ') + "can't read disk !!" + std::string(10, ' '));
  EXPECT_EQ(attribute_at(3, 2), kPlainRed);
  EXPECT_EQ(grid_text(2, 2, 40), std::string(39, '\x95'));  // no counters
  EXPECT_EQ(grid_text(24, 2, 40), std::string(39, '\x95'));
  EXPECT_EQ(grid_text(1, 1, 11), "[path] D:\\ ");
  // T, E and F do nothing; Enter lists again; a drive key still works.
  state_.filer_command = "ls $c";
  EXPECT_EQ(press(text("f")), FileListStep::kGoOn);
  EXPECT_EQ(press(text("\r")), FileListStep::kGoOn);
  EXPECT_NE(screen_.disk_error, 0);
  press(text("3"));
  EXPECT_EQ(screen_.disk_error, 0);
  EXPECT_EQ(grid_text(2, 16, 24), "<0 files>");
}

TEST_F(FileListTest, AVanishedDirectoryIsListedFromTheRoot) {
  file("A.MID");
  start("C:\\GONE\\");
  EXPECT_EQ(state_.drive_paths[3], "C:\\");
  EXPECT_EQ(screen_.disk_error, 0);
  EXPECT_EQ(list_line(state_, 1).substr(0, 12), "A       .MID");
  EXPECT_EQ(grid_text(1, 1, 11), "[path] C:\\ ");
}

TEST_F(FileListTest, MoreThanSevenHundredFiftyEntriesEndInTheOverflowLine) {
  for (int i = 0; i < 800; ++i) file("F" + std::to_string(i) + ".MID");
  start();
  EXPECT_EQ(screen_.count, 751);
  EXPECT_EQ(grid_text(2, 15, 25), "<750 files>");
  press(special(kKeyHome));
  EXPECT_EQ(state_.selection.count, 750);  // the overflow line is not marked
  for (int i = 0; i < 40; ++i) press(special(kKeyRollUp));
  EXPECT_EQ(screen_.cursor, 751);
  EXPECT_EQ(grid_text(23, 3, 39), "------- exist more files ... --------");
  EXPECT_EQ(attribute_at(23, 2), kPlainMagenta);
}

TEST_F(FileListTest, ARestartFindsTheEntryAtItsRow) {
  for (int i = 10; i < 50; ++i) file("F" + std::to_string(i) + ".MID");
  screen_.entry_name = "F30     .MID";
  screen_.cursor_row = 5;
  start();
  int line = line_named("F30     .MID");
  EXPECT_EQ(screen_.cursor, line);
  int top = std::clamp(line - 5, 1, screen_.count - 20);
  EXPECT_EQ(screen_.top, top);
  EXPECT_TRUE(screen_.entry_name.empty());
  EXPECT_EQ(screen_.cursor_row, 0);
  EXPECT_EQ(grid_text(line - top + 3, 3, 14), "F30     .MID");
}

TEST_F(FileListTest, ARestartWhoseEntryIsGoneStartsAtTheFirstLine) {
  for (int i = 10; i < 40; ++i) file("F" + std::to_string(i) + ".MID");
  screen_.entry_name = "GONE    .MID";
  screen_.cursor_row = 5;
  start();
  EXPECT_EQ(screen_.cursor, 1);
  EXPECT_EQ(screen_.top, 1);
  EXPECT_EQ(screen_.cursor_row, 0);
}

TEST_F(FileListTest, SpaceOnTheLastLineMarksItAndStays) {
  scratch_.directory("c/SUB");
  file("A.MID");
  start();  // directories come first: SUB, then A.MID
  ASSERT_EQ(line_named("SUB         "), 1);
  press(text(" "));  // a directory: only down
  EXPECT_EQ(state_.selection.count, 0);
  EXPECT_EQ(screen_.cursor, 2);
  press(text(" "));
  EXPECT_EQ(screen_.cursor, 2);
  EXPECT_EQ(state_.selection.count, 1);
  EXPECT_EQ(state_.selection.entries[1], 2);
}

TEST_F(FileListTest, SpaceShowsTheNewMarkAsSoonAsItIsMade) {
  file("A.MID");
  file("B.MID");
  start();  // a root: A on row 3, B on row 4
  press(text(" "));
  ASSERT_EQ(screen_.cursor, 2);
  // The row left behind is reverse white over the whole width before the cursor comes back.
  EXPECT_EQ(attribute_at(3, 2), kReverseWhite);
  EXPECT_EQ(attribute_at(3, 40), kReverseWhite);
  EXPECT_EQ(attribute_at(4, 2), kPlainWhite);
  press(special(kKeyUp));
  press(text(" "));  // unmarked again: plain at once
  EXPECT_EQ(state_.selection.count, 0);
  EXPECT_EQ(attribute_at(3, 2), kPlainWhite);
  EXPECT_EQ(attribute_at(3, 40), kPlainWhite);
  press(special(kKeyHome));  // all marked, the page drawn
  EXPECT_EQ(attribute_at(3, 2), kReverseWhite);
  EXPECT_EQ(attribute_at(4, 2), kReverseWhite);
}

TEST_F(FileListTest, RowOneNamesTheFileUnderTheCursorWhereTheListShowsAnotherName) {
  file("chorus final.mid");
  file("chorus draft.mid");
  file("A.MID");
  scratch_.directory("c/My Music");
  start();  // MYMUSI~1, A.MID, CHORUS~1.MID (draft), CHORUS~2.MID (final)
  const std::string path = "[path] C:\\";
  // Before each key the name of the entry under the cursor, two columns after the path.
  auto row_one_after = [&](std::initializer_list<HostKey> keys) {
    for (HostKey key : keys) press(key);
    present_cursor(state_, screen_);
    return grid_text(1);
  };
  auto row = [&](const std::string& tail) {
    std::string text = path + tail;
    text.resize(kScreenColumns, ' ');
    return text;
  };
  EXPECT_EQ(row_one_after({}), row("  My Music"));         // a directory's alias too
  EXPECT_EQ(row_one_after({special(kKeyDown)}), row(""));  // A.MID is its own name
  EXPECT_EQ(row_one_after({special(kKeyDown)}), row("  chorus draft.mid"));
  EXPECT_EQ(row_one_after({special(kKeyDown)}), row("  chorus final.mid"));
  // Marked: the place in the marking order comes with the name, also for a name as listed.
  EXPECT_EQ(row_one_after({text(" "), special(kKeyUp), text(" "), special(kKeyUp), special(kKeyUp),
                           text(" "), special(kKeyUp)}),
            row("  A.MID #3"));
  EXPECT_EQ(row_one_after({special(kKeyDown)}), row("  chorus draft.mid #2"));
  EXPECT_EQ(row_one_after({special(kKeyDown)}), row("  chorus final.mid #1"));
  // In the path row's colour, and nothing else of the screen moved.
  for (int column = 1; column <= kScreenColumns; ++column) {
    ASSERT_EQ(attribute_at(1, column), kUnderlinedCyan) << column;
  }
  EXPECT_EQ(grid_text(3, 3, 14), "MYMUSI~1    ");
  EXPECT_EQ(grid_text(6, 3, 14), "CHORUS~2.MID");
  // Unmarking the first renumbers the rest (on the last line the cursor stays); the row follows.
  EXPECT_EQ(row_one_after({text(" ")}), row("  chorus final.mid"));
  EXPECT_EQ(row_one_after({special(kKeyUp)}), row("  chorus draft.mid #1"));
}

TEST_F(FileListTest, ALongNameIsCutToTheRowKeepingItsPlace) {
  std::string deep = "C:\\";
  std::string host_dirs;
  for (int i = 0; i < 4; ++i) {
    deep += "DIRECTRY.D" + std::to_string(i) + "\\";
    host_dirs += "DIRECTRY.D" + std::to_string(i) + "/";
  }
  const std::string long_name = "a song whose name runs on and on and on past the row.mid";
  file(host_dirs + long_name);
  file(host_dirs + "\x1b[2J odd \xff.mid");  // an escape and a byte that is no UTF-8
  start(deep);
  const std::string path = "[path] " + deep;
  ASSERT_EQ(grid_text(1, 1, static_cast<int>(path.size())), path);
  const int room = kScreenColumns - static_cast<int>(path.size()) - 2;  // 20
  const int odd = line_named("2JODD~1 .MID");
  const int song = line_named("ASONGW~1.MID");
  put_cursor_on(song);
  press(text(" "));  // marked, the cursor on the next line
  put_cursor_on(song);
  present_cursor(state_, screen_);
  std::string shown = grid_text(1, static_cast<int>(path.size()) + 3);
  EXPECT_EQ(static_cast<int>(shown.size()), room);
  EXPECT_EQ(shown, long_name.substr(0, room - 3) + " #1");
  EXPECT_EQ(grid_text(2, 1, 1), "\x9C");  // nothing ran over into row 2
  put_cursor_on(odd);
  present_cursor(state_, screen_);
  EXPECT_EQ(grid_text(1, static_cast<int>(path.size()) + 1),
            "  ?[2J odd ?.mid" + std::string(room - 14, ' '));
}

TEST_F(FileListTest, ShiftEnterIsTheEditorKey) {
  file("A.MID");
  start();
  state_.editor_command = "edit $c";
  state_.return_command = "play $c";
  HostKey shifted_enter = text("\r");
  shifted_enter.shift = true;
  EXPECT_EQ(press(shifted_enter), FileListStep::kHandOver);
  EXPECT_EQ(request_.command_line, "edit A.MID");
  EXPECT_EQ(press(text("\r")), FileListStep::kHandOver);
  EXPECT_EQ(request_.command_line, "play A.MID");
}

TEST_F(FileListTest, TheSwitchPanelsRunStartsTheProcessing) {
  file("B.MID");
  start();
  press(text(" "));
  // Right to the panel and back with Left: the list goes on, the selection kept.
  EXPECT_EQ(press(special(kKeyRight), {special(kKeyLeft)}), FileListStep::kGoOn);
  EXPECT_EQ(state_.selection.count, 1);
  EXPECT_EQ(grid_text(25, 4, 9), "Logdsk");  // the key bar is back
  // Right, Enter opens the menu, Down to run, Enter.
  EXPECT_EQ(press(special(kKeyRight), {text("\r"), special(kKeyDown), text("\r")}),
            FileListStep::kProcess);
}

TEST_F(FileListTest, ANewMaskEmptiesTheSelection) {
  file("A.MID");
  file("B.RCP");
  start();
  press(special(kKeyHome));
  ASSERT_EQ(state_.selection.count, 2);
  press(text("("));  // F8: *.rcp
  EXPECT_EQ(state_.file_mask, "*.rcp");
  EXPECT_EQ(state_.selection.count, 0);
  EXPECT_EQ(screen_.count, 1);
  EXPECT_EQ(screen_.entry_marks[1], 0);
  EXPECT_EQ(grid_text(3, 3, 14), "B       .RCP");

  press(text("m"), {text("*"), text("."), text("M"), text("I"), text("D"),
                    text("\r")});  // a typed mask joins the history
  EXPECT_EQ(state_.file_mask, "*.mid");
  EXPECT_EQ(state_.mask_index, 9);
  EXPECT_EQ(grid_text(3, 3, 14), "A       .MID");
}

TEST_F(FileListTest, EditorAndFilerKeysHandOverWhatTheyShould) {
  scratch_.directory("c/SUB");
  file("My Song.mid");
  start();
  state_.editor_command = "edit $c";
  state_.filer_command = "browse $c";
  int directory = line_named("SUB         ");
  int song = line_named("MYSONG~1.MID");
  put_cursor_on(directory);
  EXPECT_EQ(press(text("e")), FileListStep::kGoOn);  // E needs a file
  EXPECT_EQ(press(text("F")), FileListStep::kHandOver);
  EXPECT_EQ(state_.selection.count, 0);
  EXPECT_EQ(request_.entry_name, "SUB         ");
  EXPECT_EQ(request_.cursor_index, directory);
  EXPECT_EQ(request_.command_line, "browse SUB");

  put_cursor_on(song);
  press(text(" "));  // marked, but E works on the cursor file alone
  put_cursor_on(song);
  EXPECT_EQ(press(text("E")), FileListStep::kHandOver);
  EXPECT_EQ(state_.selection.count, 0);
  EXPECT_EQ(request_.command_line, "edit 'My Song.mid'");
  EXPECT_EQ(request_.cursor_row, song - screen_.top);
}

TEST_F(FileListTest, TheFilerKeyOnTheParentEntryHandsOverItsTwoDots) {
  scratch_.directory("c/AUD/M1");
  start("C:\\AUD\\M1\\");
  state_.filer_command = "ls $c";
  ASSERT_EQ(list_line(state_, 1).substr(0, 12), "..          ");
  EXPECT_EQ(press(text("f")), FileListStep::kHandOver);
  EXPECT_EQ(request_.entry_name, "..          ");
  EXPECT_EQ(request_.command_line, "ls ..");
}

TEST_F(FileListTest, EnterHandsOverTheFirstTwoHundredMarkedFiles) {
  for (int i = 0; i < 250; ++i) file("F" + std::to_string(i) + ".MID");
  start();
  state_.return_command = "play $c";
  press(special(kKeyHome));
  ASSERT_EQ(state_.selection.count, 250);
  int first = state_.selection.entries[1];
  EXPECT_EQ(press(text("\r")), FileListStep::kHandOver);
  EXPECT_EQ(state_.selection.count, 200);
  EXPECT_EQ(state_.selection.entries[1], first);
  EXPECT_EQ(request_.command_line, "play $c");  // the companion fills in each file
}

TEST_F(FileListTest, EnterWithoutATemplateOrOnAMessageLineDoesNothing) {
  start();  // an empty root: the message line
  state_.return_command = "play $c";
  EXPECT_EQ(press(text("\r")), FileListStep::kGoOn);
  file("A.MID");
  press(text("\\"));
  state_.return_command.clear();
  EXPECT_EQ(press(text("\r")), FileListStep::kGoOn);
}

TEST_F(FileListTest, ADigitBeyondTheDrivesOnlyAppliesThePath) {
  scratch_.directory("c/SONGS");
  start("C:\\SONGS\\");
  state_.drive_count = 4;
  set_listing_line(state_, 1, "UNTOUCHED");
  press(text("5"));
  EXPECT_EQ(state_.current_drive, 3);
  EXPECT_EQ(list_line(state_, 1).substr(0, 9), "UNTOUCHED");
  EXPECT_EQ(dos_current_host_directory(state_.machine), scratch_ / "c/SONGS");
}

TEST_F(FileListTest, TheMenusRunStartsOnlyWhatCanBeProcessed) {
  file("A.RCP");
  file("B.MID");
  start();
  put_cursor_on(line_named("A       .RCP"));
  press(text(" "));
  ASSERT_EQ(state_.selection.count, 1);
  // Esc, Down to run, Enter: the RCP converter is not available, so nothing is left.
  EXPECT_EQ(press(text("\x1b"), {special(kKeyDown), text("\r")}), FileListStep::kGoOn);
  EXPECT_EQ(state_.selection.count, 0);
  EXPECT_EQ(screen_.entry_marks[line_named("A       .RCP")], 0);

  put_cursor_on(line_named("B       .MID"));
  press(text(" "));
  EXPECT_EQ(press(text("\x1b"), {special(kKeyDown), text("\r")}), FileListStep::kProcess);
  EXPECT_EQ(state_.selection.count, 1);
}

}  // namespace

}  // namespace quon
