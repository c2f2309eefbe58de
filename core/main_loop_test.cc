#include "core/main_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "core/quit_key.h"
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

TEST(MainLoop, PassRunsTheStepsInOrderWithTypedAheadKeysDiscarded) {
  install({text("x"), text("y")});  // typed while the previous step ran
  AppState state;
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

TEST(MainLoop, StopKeyDuringAStepEndsTheProgram) {
  // Until the confirmation pop-up exists, Stop ends the program at once from any screen.
  EXPECT_EXIT(
      {
        install({special(kKeyStop)});
        AppState state;
        start_up(state);
        WaitKey();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quon
