/*
 * Runs single passes of the main loop and the start-up with scripted keys. The steps used here
 * append what they find to one shared log, so a single string comparison shows which steps ran, in
 * what order and with what state. The log outlives a test, so a test that reads it empties it
 * before its pass. The last two tests press Stop inside a waiting step and follow both answers to
 * the question.
 */
#include "core/main_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/quit_key.h"
#include "tests/support/grid_text.h"
#include "tests/support/scripted_keys.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"

namespace quon {

namespace {

using namespace scripted_keys;

std::string& log() {
  static std::string text;
  return text;
}

// ReadKey gives an empty string when nothing waits, so key='' in the log proves that the typed
// keys were gone before this step began.
void file_list_step(AppState& state) {
  log() += "files(started=" + std::to_string(state.started) + ",key='" + ReadKey() + "') ";
}
void convert_step(AppState& state) {
  log() += "convert ";
  state.aborted = state.command_words[1] == "ABORT";
}
void check_step(AppState&) {
  log() += "check ";
}

constexpr MainSteps kSteps = {file_list_step, convert_step, check_step};

TEST(MainLoop, PassRunsTheStepsInOrderWithKeysTypedMeanwhileDiscarded) {
  install({text("x"), text("y")});  // typed while the previous step ran
  AppState state;
  // Rows 5 to 10 differ from the full screen, so 1 and 25 after the pass can only come from the
  // pass itself.
  SetScrollRegion(5, 10);
  log().clear();
  run_main_pass(state, kSteps);
  EXPECT_EQ(log(), "files(started=0,key='') convert check ");
  EXPECT_TRUE(state.started);
  EXPECT_EQ(the_screen().text.scroll_top, 1);
  EXPECT_EQ(the_screen().text.scroll_bottom, 25);
}

TEST(MainLoop, AbortedConversionSkipsTheCheckAndTheFilerComesBackStarted) {
  install();
  AppState state;
  state.command_words[1] = "ABORT";
  log().clear();
  run_main_pass(state, kSteps);
  // The same state goes through a second pass: started=1 in its entry comes from the first one,
  // which set the flag although it was aborted.
  run_main_pass(state, kSteps);
  EXPECT_EQ(log(), "files(started=0,key='') convert files(started=1,key='') convert ");
}

TEST(MainLoop, StartUpArmsTheStopKeyAndClearsTheScreen) {
  install();
  MoveCursor(3, 3);
  WriteText("left over");
  AppState state;
  start_up(state);
  const KeyTrap& trap = the_screen().keyboard.traps[15];
  EXPECT_TRUE(trap.defined);
  EXPECT_TRUE(trap.enabled);
  EXPECT_EQ(trap.shift_state, 0);
  EXPECT_EQ(trap.key_code, 0x46);
  EXPECT_EQ(trap.handler, quit_popup);
  EXPECT_EQ(trap.context, &state);
  EXPECT_EQ(the_screen().grid.at(3, 3).code, ' ');
  EXPECT_EQ(state.version_text, "ver.2.10b");
  EXPECT_EQ(state.companion_tag, "quon001");
  EXPECT_EQ(state.max_handover, 200);
  EXPECT_EQ(state.merged_name, "SMFmerge");
}

TEST(MainLoop, StopKeyDuringAStepAsksAndYesEndsTheProgram) {
  // The statement runs in a child process, so ending the program there leaves the test run alive.
  // Status 0 comes from the "y" answer; 7 would mean that WaitKey returned.
  EXPECT_EXIT(
      {
        install({special(kKeyStop), text("y")});
        AppState state;
        start_up(state);
        WaitKey();
        std::exit(7);  // the step went on: the pop-up did not end the program
      },
      ::testing::ExitedWithCode(0), "");
}

// A step that draws, puts its cursor somewhere and waits for a key.
void waiting_step(AppState&) {
  MoveCursor(4, 10);
  SetTextColour(kTextGreen);
  WriteText("a step's screen");
  MoveCursor(6, 12);
  SetCursor(false);
  log() = "step got '" + WaitKey() + "'";
}

TEST(MainLoop, StopKeyThenNoLetsTheStepGoOnWithScreenAndCursorAsTheyWere) {
  install();
  AppState state;
  start_up(state);
  log().clear();
  add({idle(), special(kKeyStop), idle(), text("n"), text("k")});
  // The other two steps stay null, which also exercises the rule that a missing step is passed
  // over.
  MainSteps steps;
  steps.run_file_list = waiting_step;
  run_main_pass(state, steps);
  EXPECT_EQ(log(), "step got 'k'");
  EXPECT_EQ(grid_text(4, 10, 24), "a step's screen");
  // Row 4 holds the step's 15 characters in columns 10 to 24. Row 10 lies under the pop-up, so
  // white there shows that its cyan and the blue dimming are both undone.
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(attribute_at(4, c), c >= 10 && c <= 24 ? 129 : kWhiteVisible) << c;
    EXPECT_EQ(attribute_at(10, c), kWhiteVisible) << c;
  }
  EXPECT_EQ(grid_text(13), std::string(80, ' '));
  EXPECT_EQ(CursorRow(), 6);
  EXPECT_EQ(CursorColumn(), 12);
  EXPECT_FALSE(the_screen().text.cursor_visible);
  EXPECT_TRUE(the_screen().keyboard.traps[15].enabled);
}

}  // namespace
}  // namespace quon
