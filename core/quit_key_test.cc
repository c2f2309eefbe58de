/*
 * Exercises the quit pop-up the way a user meets it: start_up arms the trap, a scripted Stop
 * arrives while a call waits for a key, and the key which that call finally returns shows that the
 * pop-up has closed. Snapshots keep the screen as it stood when a marker key such as "?" was
 * typed, which gives a view of the pop-up while it is open. Whole-grid comparisons then check what
 * it leaves behind. Answers that end the program run in child processes, judged by exit status and
 * standard error.
 */
#include "core/quit_key.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "core/app_state.h"
#include "core/main_loop.h"
#include "tests/support/english_texts.h"
#include "tests/support/grid_text.h"
#include "tests/support/key_snapshots.h"
#include "tests/support/scripted_keys.h"
#include "ui/keyboard.h"
#include "ui/line_input.h"
#include "ui/overwrite_dialog.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

namespace quon {

namespace {

using scripted_keys::idle;
using scripted_keys::special;
using scripted_keys::text;

const HostKey kStop = special(kKeyStop);

// Something to come back to: texts in several colours, a double-byte character, a reversed bar.
void draw_screen() {
  // Row 9 starts at column 27, row 11 at 33 and row 13 at 39, so these texts lie under the pop-up,
  // which covers rows 9 to 14 and columns 27 to 53.
  for (int row = 1; row <= 25; row += 2) {
    MoveCursor(row, 3 * row);
    SetTextColour(row % 8);
    WriteText(sjis("画面の行 ") + std::to_string(row));
  }
  // The bar takes columns 20 to 59 of row 13, so it runs under the pop-up and sticks out on both
  // sides.
  FillAttributes(13, 20, 40, 1, 4, kGreen);
  SetTextColour(kTextWhite);
}

void expect_same_grid(const ScreenGrid& was, const char* where) {
  for (int row = 1; row <= 25; ++row) {
    for (int c = 1; c <= 80; ++c) {
      const TextCell& a = was.at(row, c);
      const TextCell& b = the_screen().grid.at(row, c);
      // A failed ASSERT leaves only this helper, at the first cell that differs; the calling test
      // goes on with its next check.
      ASSERT_TRUE(a.code == b.code && a.attribute == b.attribute && a.half == b.half)
          << where << ": cell " << row << "," << c;
    }
  }
}

// grid_text reads the live screen, so the wanted grid takes its place for the call and the current
// one is put back afterwards.
std::string text_of(const ScreenGrid& grid, int row, int first, int last) {
  ScreenGrid now = the_screen().grid;
  the_screen().grid = grid;
  std::string t = grid_text(row, first, last);
  the_screen().grid = now;
  return t;
}

TEST(QuitPopup, ShowsTheFramedQuestionOverTheDimmedScreen) {
  key_snapshots::install({kStop, idle(), text("?"), text("n"), text("z")});
  AppState state;
  start_up(state);
  draw_screen();
  EXPECT_EQ(WaitKey(), "z");

  const key_snapshots::Snapshot& shown = key_snapshots::when_typed("?");
  const ScreenGrid& grid = shown.grid;
  EXPECT_FALSE(shown.text.cursor_visible);
  // The cells follow from the constants in quit_key.cc: text column 28 less one gives the left
  // side 27, and 25 inner columns put the right side at 53. Text row 10 gives the top at 9, the
  // separator at 12 and the bottom at 14.
  const std::vector<std::pair<std::pair<int, int>, int>> frame = {
      {{9, 27}, kFrameTopLeft},     {{9, 53}, kFrameTopRight},    {{12, 27}, kFrameTeeRight},
      {{12, 53}, kFrameTeeLeft},    {{14, 27}, kFrameBottomLeft}, {{14, 53}, kFrameBottomRight},
      {{10, 27}, kFrameVertical},   {{11, 53}, kFrameVertical},   {{13, 27}, kFrameVertical},
      {{13, 53}, kFrameVertical},   {{9, 40}, kFrameHorizontal},  {{12, 28}, kFrameHorizontal},
      {{12, 52}, kFrameHorizontal}, {{14, 40}, kFrameHorizontal},
  };
  for (const auto& [cell, code] : frame) {
    EXPECT_EQ(grid.at(cell.first, cell.second).code, code) << cell.first << "," << cell.second;
  }
  EXPECT_EQ(text_of(grid, 10, 28, 52), "      quon ver.2.10b     ");
  EXPECT_EQ(text_of(grid, 13, 28, 52), "   quit.  [y]es / [n]o   ");
  std::string caption = text_of(grid, 11, 28, 52);
  // Only that the caption row is filled matters here; the English test checks its wording.
  EXPECT_NE(caption, std::string(25, ' '));
  EXPECT_EQ(text_of(grid, 8, 27, 53).find('\x9c'), std::string::npos);

  EXPECT_EQ(grid.at(1, 1).attribute, 33);                   // dimmed: blue, the characters kept
  EXPECT_EQ(grid.at(13, 20).attribute, 33);                 // the reversed bar too
  EXPECT_EQ(text_of(grid, 1, 1, 26), grid_text(1, 1, 26));  // as it is again now
  EXPECT_EQ(grid.at(9, 27).attribute, 161);
  EXPECT_EQ(grid.at(14, 53).attribute, 161);
  EXPECT_EQ(grid.at(10, 30).attribute, 161);
  // The question begins at column 28 and "[y]es" ten columns later, so the highlight covers 38 to
  // 42. It stands on "yes" when the pop-up opens.
  for (int c = 38; c <= 50; ++c) {
    EXPECT_EQ(grid.at(13, c).attribute, c <= 42 ? 167 : 161) << c;  // "[y]es" reverse blinking
  }
  // Column 54 and row 15 are the first cells outside the frame, where the cyan must not reach.
  EXPECT_EQ(grid.at(13, 54).attribute, 33);
  EXPECT_EQ(grid.at(15, 30).attribute, 33);
}

TEST(QuitPopup, InEnglishInTheOriginalsCellsAndColours) {
  ScreenGrid shown[2];
  for (bool in_english : {false, true}) {
    key_snapshots::install({kStop, idle(), text("?"), text("n"), text("z")});
    // The object has to live until the wait is over, because the pop-up fetches its texts only
    // when Stop is handled.
    std::optional<EnglishTexts> english;
    if (in_english) english.emplace();
    AppState state;
    start_up(state);
    draw_screen();
    EXPECT_EQ(WaitKey(), "z");
    shown[in_english] = key_snapshots::when_typed("?").grid;
  }
  // Columns 27 and 53 are included so that a text too long for the 25 inner columns would show up
  // by overwriting the frame's right side.
  EXPECT_EQ(text_of(shown[1], 10, 27, 53), "\x96      quon ver.2.10b     \x96");
  EXPECT_EQ(text_of(shown[1], 11, 27, 53), "\x96 SMF merging front end   \x96");
  EXPECT_EQ(text_of(shown[1], 13, 27, 53), "\x96   Quit?  [y]es / [n]o   \x96");
  expect_same_colours(shown[0], shown[1], "the quit pop-up");
}

TEST(QuitPopup, NoOrEscapePutsScreenAndCursorBack) {
  struct Case {
    const char* name;
    bool visible;
    int first_line;
    bool line_input_active;
    HostKey answer;
  };
  // The letters answer at once, in either case. The half-width kana in the last case shares the N
  // key on a Japanese keyboard, so it counts as "no" too.
  const std::vector<Case> cases = {
      {"filer: hidden cursor, no", false, 14, false, text("n")},
      {"filer: hidden cursor, right and enter", false, 14, false, special(kKeyRight)},
      {"line input, insert cursor, escape", true, 14, true, text("\x1b")},
      {"line input, overwrite cursor, no", true, 1, true, text("N")},
      {"visible cursor outside a line input, no", true, 14, false, text(sjis("ﾐ"))},
  };
  for (const Case& c : cases) {
    key_snapshots::install({kStop, idle(), c.answer});
    // An arrow key only moves the highlight, here from "yes" to "no", so Enter has to follow it.
    if (c.answer.kind == HostKey::kSpecial) scripted_keys::add({text("\r")});
    scripted_keys::add({text("z")});
    AppState state;
    start_up(state);
    draw_screen();
    state.line_input_active = c.line_input_active;
    // The cursor is placed after draw_screen, which moves it while writing, and before the copy
    // that the results are compared with.
    SetCursor(c.visible, c.first_line, 15);
    MoveCursor(20, 17);
    const Screen before = the_screen();
    EXPECT_EQ(WaitKey(), "z") << c.name;
    expect_same_grid(before.grid, c.name);
    EXPECT_EQ(CursorRow(), 20) << c.name;
    EXPECT_EQ(CursorColumn(), 17) << c.name;
    EXPECT_EQ(the_screen().text.cursor_visible, c.visible) << c.name;
    EXPECT_EQ(the_screen().text.cursor_first_line, c.first_line) << c.name;
    EXPECT_EQ(the_screen().text.cursor_last_line, 15) << c.name;
    // quit_popup puts back the cells and the cursor but not the text colour, so this holds only as
    // long as nothing it draws with changes that colour.
    EXPECT_EQ(the_screen().text.text_attribute, before.text.text_attribute) << c.name;
    EXPECT_TRUE(the_screen().keyboard.traps[15].enabled) << c.name;
  }
}

TEST(QuitPopup, ASecondStopWhileItShowsDoesNothing) {
  key_snapshots::install({kStop, idle(), kStop, text("n"), idle(), idle(), kStop, text("y")});
  AppState state;
  start_up(state);
  draw_screen();
  // The copy serves the second half of the test as well: start_up clears the screen and
  // draw_screen then draws the same cells again, so both drawings are equal.
  const Screen before = the_screen();
  // The second Stop is swallowed; the third, after the pop-up closed, asks again: "y" ends.
  EXPECT_EXIT(
      {
        WaitKey();
        std::fprintf(stderr, "still running\n");
        std::exit(7);
      },
      ::testing::ExitedWithCode(0), "");
  // And without the third: the pop-up closes once and the screen is back.
  key_snapshots::install({kStop, idle(), kStop, text("n"), idle(), text("z")});
  start_up(state);
  draw_screen();
  EXPECT_EQ(WaitKey(), "z");
  expect_same_grid(before.grid, "after the second stop");
}

// As the program ends the screen host is released; the test's host says what the screen showed.
void report_release() {
  bool blank = true;
  for (int row = 1; row <= 25; ++row) blank = blank && grid_text(row) == std::string(80, ' ');
  // A death test matches its pattern against standard error. "not cleared" does not contain the
  // expected wording, so a screen with text left on it fails the match.
  std::fprintf(stderr, "released with the screen %s\n", blank ? "cleared" : "not cleared");
}

TEST(QuitPopup, YesEndsTheProgramWithTheScreenCleared) {
  // The half-width kana shares the Y key on a Japanese keyboard. In the last case the highlight
  // goes to "no" and back, so Enter must take "yes" again.
  const std::vector<std::pair<const char*, std::vector<HostKey>>> cases = {
      {"y", {text("y")}},
      {"Y", {text("Y")}},
      {"half-width n", {text(sjis("ﾝ"))}},
      {"enter on the first answer", {text("\r")}},
      {"right, left, enter", {special(kKeyRight), special(kKeyLeft), text("\r")}},
  };
  for (const auto& [name, keys] : cases) {
    EXPECT_EXIT(
        {
          scripted_keys::install({kStop});
          scripted_keys::script().insert(scripted_keys::script().end(), keys.begin(), keys.end());
          the_screen().host.release = report_release;
          AppState state;
          start_up(state);
          draw_screen();
          WaitKey();
          std::exit(7);
        },
        ::testing::ExitedWithCode(0), "released with the screen cleared")
        << name;
  }
}

TEST(QuitPopup, TheOverwriteDialogGoesOnWithItsItemHighlighted) {
  // Down moves the dialog's highlight before Stop arrives. "?" takes the picture with the pop-up
  // open, "!" the one with the dialog back, and the final Enter goes to the dialog.
  key_snapshots::install({special(kKeyDown), idle(), kStop, idle(), text("?"), idle(), text("n"),
                          idle(), idle(), text("!"), idle(), text("\r")});
  AppState state;
  start_up(state);
  draw_screen();
  int answer = 0;
  ConfirmOverwrite("A.RCP", "A.MID", answer);
  EXPECT_EQ(answer, -2);
  const ScreenGrid& during = key_snapshots::when_typed("?").grid;
  EXPECT_EQ(text_of(during, 13, 28, 49), "   quit.  [y]es / [n]o");
  const ScreenGrid& after = key_snapshots::when_typed("!").grid;
  EXPECT_EQ(text_of(after, 13, 25, 54), sjis(" [ 処理パス 上記ﾌｧｲﾙのみ対象 ]"));
  // These are the columns that the pop-up covered. Its question stood on the same row 13 as the
  // dialog's highlighted item, so the highlight here had to be restored.
  for (int c = 27; c <= 53; ++c) EXPECT_EQ(after.at(13, c).attribute, 229) << c;
  EXPECT_EQ(after.at(12, 30).attribute, 225);
  // Still dimmed: the pop-up gives back what it found, which was the dialog's own background and
  // not the screen drawn before it.
  EXPECT_EQ(after.at(1, 1).attribute, 33);
}

TEST(QuitPopup, ALineInputGoesOnWithItsCursorVisibleAtItsPlace) {
  // Stop while the field waits, Esc in the pop-up, then more typing and Enter.
  key_snapshots::install({text("a"), text("b"), special(kKeyLeft), idle(), kStop, idle(),
                          text("\x1b"), idle(), idle(), text("c"), text("\r")});
  AppState state;
  start_up(state);
  draw_screen();
  std::string typed = "x";
  // The flag is handed over from the same state that the trap has as its context, so quit_popup
  // can see that a line input owns the cursor. 13 is the code of Enter.
  EXPECT_EQ(LineInput(10, 20, 12, false, kYellow, typed, state.line_input_active), 13);
  // The waiting "b" and Left are put back ahead of later keys: "xa" becomes "xab", Left steps
  // before the "b", and "c" goes in there. Had the pop-up dropped them, the result would be "xac".
  EXPECT_EQ(typed, "xacb");
  // Back in the field as Stop found it ("xa", the cursor after it), with "b" and Left still to
  // come: the pop-up took only the keys typed after Stop.
  const key_snapshots::Snapshot& back = key_snapshots::when_typed("c");
  EXPECT_TRUE(back.text.cursor_visible);
  EXPECT_EQ(back.text.cursor_row, 20);
  // The field starts at column 10 and holds two characters, so the cursor belongs at 12.
  EXPECT_EQ(back.text.cursor_column, 12);
  EXPECT_EQ(back.text.cursor_first_line, 14);
  EXPECT_EQ(text_of(back.grid, 20, 10, 13), "xa  ");
  EXPECT_EQ(back.grid.at(20, 10).attribute, 197);  // the field in yellow reversed, as before
  EXPECT_EQ(back.grid.at(20, 21).attribute, 197);
  EXPECT_EQ(back.grid.at(1, 1).attribute, the_screen().grid.at(1, 1).attribute);
  EXPECT_FALSE(state.line_input_active);
}

}  // namespace
}  // namespace quon
