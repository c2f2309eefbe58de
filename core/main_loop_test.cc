#include "core/main_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "core/quit_key.h"
#include "tests/support/scripted_keys.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"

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
  state.aborted = state.command_words[1] == "ABORT" ? 1 : 0;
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
  EXPECT_EQ(state.started, 1);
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

// prepare_state against a fake companion on a private vector table.
#include "core/companion_link.h"
#include "host/scratch_directory.h"
#include "tests/companion/fake_handler.h"

namespace {

class PrepareStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv(kVectorsVariable, ("96=" + scratch_ / "96").c_str(), 1);
    scratch_.file("slgc", "#!/bin/sh\n");
    scratch_.file("quon.cfg",
                  "@quon\r\n[function] on\r\n[gmflag] on\r\n@mid\r\n[function] on\r\n"
                  "[shell] " +
                      scratch_ / "slgc" + " $c\r\n");
    scratch_.directory("Songs");
    setting_ = "C=" + scratch_.path();
    std::string error;
    ASSERT_EQ(start_dos_machine(state_.machine, setting_.c_str(), scratch_ / "Songs", error), 0);
    install();
  }
  void TearDown() override { unsetenv(kVectorsVariable); }

  // A companion that gives back `saved` (or nothing was saved yet when it is null).
  std::unique_ptr<FakeHandler> companion(const AppState* saved) {
    FakeHandler::Script script;
    script.home = "C:\\";
    if (saved == nullptr) {
      script.words_answer = std::string(2 * kWordBlockLength, '\0');
      script.texts_answer = std::string(2 * kTextFieldCount, '\0');
    } else {
      for (uint16_t word : word_block_of(*saved, 5, 7)) put_word(script.words_answer, word);
      FieldLengths lengths;
      std::string text;
      join_text_fields(text_fields_of(*saved, "SONG    .MID"), lengths, text);
      for (uint16_t length : lengths) put_word(script.texts_answer, length);
      script.texts_answer += text;
    }
    auto handler = std::make_unique<FakeHandler>(scratch_ / "96", scratch_ / "log", script);
    EXPECT_TRUE(handler->running());
    return handler;
  }

  ScratchDirectory scratch_;
  std::string setting_;
  AppState state_;
  std::string entry_name_;
  int16_t cursor_index_ = 0, cursor_row_ = 0;
};

TEST_F(PrepareStateTest, FreshStartReadsTheCommandLineTheConfigurationAndTheDrive) {
  auto handler = companion(nullptr);
  state_.command_tail = "  one.mid   two";
  prepare_state(state_, entry_name_, cursor_index_, cursor_row_);
  EXPECT_EQ(state_.config_path, "C:\\quon.cfg");
  EXPECT_EQ(state_.command_words[0], "C:\\QUON.COM");
  EXPECT_EQ(state_.command_words[1], "ONE.MID");
  EXPECT_EQ(state_.command_words[2], "TWO");
  EXPECT_EQ(state_.switches.merger, 1);
  EXPECT_EQ(state_.switches.compiler, 1);
  EXPECT_EQ(state_.switches.gm, 1);
  EXPECT_EQ(state_.current_drive, 3);
  EXPECT_EQ(state_.drive_count, 3);
  EXPECT_EQ(state_.drive_paths[3], "C:\\SONGS\\");
  const char* slots[] = {"*.mm2  ", "*.sng  ", "*.rcp  ", "*.mid  ", "*.*    "};
  const char* masks[] = {"*.mm2", "*.sng", "*.rcp", "*.mid", "*.*"};
  for (int slot = 6; slot <= 10; ++slot) {
    EXPECT_EQ(state_.mask_slots[slot], slots[slot - 6]);
    EXPECT_EQ(state_.trimmed_masks[slot], masks[slot - 6]);
  }
  EXPECT_EQ(state_.file_mask, "*.*");
  EXPECT_EQ(state_.mask_index, 10);
}

TEST_F(PrepareStateTest, RestartKeepsTheRestoredSettingsWhateverTheFileSaysNow) {
  AppState saved;
  saved.switches.compiler = 2;
  saved.tool_commands.compile_command = "old $c";
  saved.command_words[1] = "SAVED";
  saved.current_drive = 3;
  saved.drive_count = 3;
  saved.drive_paths[3] = "C:\\SONGS\\";
  saved.file_mask = "*.mid";
  saved.mask_index = 9;
  auto handler = companion(&saved);
  state_.command_tail = "new words";
  prepare_state(state_, entry_name_, cursor_index_, cursor_row_);
  EXPECT_EQ(state_.config_path, "quon.cfg");  // the file was not read
  EXPECT_EQ(state_.switches.compiler, 2);
  EXPECT_EQ(state_.tool_commands.compile_command, "old $c");
  EXPECT_EQ(state_.command_words[1], "SAVED");
  EXPECT_EQ(state_.file_mask, "*.mid");
  EXPECT_EQ(entry_name_, "SONG    .MID");
  EXPECT_EQ(cursor_index_, 7);
  EXPECT_EQ(cursor_row_, 5);
}

TEST_F(PrepareStateTest, LaterEntriesOfARunAskNothing) {
  auto handler = companion(nullptr);
  state_.started = 1;
  state_.file_mask = "*.rcp";
  prepare_state(state_, entry_name_, cursor_index_, cursor_row_);
  EXPECT_TRUE(handler->requests().empty());
  EXPECT_EQ(state_.config_path, "quon.cfg");
}

}  // namespace
