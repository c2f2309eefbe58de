/*
 * Puts prepare_state through its three cases: nothing saved, a saved state given back, and a later
 * entry of the same run. Each test starts a fake companion whose answers are prepared beforehand,
 * calls prepare_state once and looks at the state it leaves. The scratch directory holds the
 * socket, the configuration and the mounted drive, so the cases share one layout and differ in the
 * companion's answers and in what the state held before the call.
 */
#include "filer/prepare_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/companion_link.h"
#include "tests/support/fake_handler.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/scripted_keys.h"

namespace quon {

using namespace scripted_keys;

namespace {

// prepare_state against a fake companion on a private vector table.
class PrepareStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table entry must name the same socket path that companion() gives the handler, or
    // prepare_state would find nobody there.
    setenv(kVectorsVariable, ("96=" + scratch_ / "96").c_str(), 1);
    scratch_.file("slgc", "#!/bin/sh\n");
    scratch_.file("quon.cfg",
                  "@quon\r\n[function] on\r\n[gmflag] on\r\n@mid\r\n[function] on\r\n"
                  "[shell] " +
                      scratch_ / "slgc" + " $c\r\n");
    scratch_.directory("Songs");
    setting_ = "C=" + scratch_.path();
    std::string error;
    // C is mounted on the scratch directory and the machine starts in Songs below it, which is why
    // a fresh start finds drive 3 and "C:\SONGS\".
    ASSERT_EQ(start_dos_machine(state_.machine, setting_.c_str(), scratch_ / "Songs", error), 0);
    install();
  }
  void TearDown() override { unsetenv(kVectorsVariable); }

  // A companion that gives back `saved` (or nothing was saved yet when it is null).
  std::unique_ptr<FakeHandler> companion(const AppState* saved) {
    FakeHandler::Script script;
    script.home = "C:\\";
    if (saved == nullptr) {
      // Nothing saved still means a full-length answer: zero for each word and zero for each field
      // length, with no text after them. The file mask then stays empty and the fresh start
      // follows.
      script.words_answer = std::string(2 * kWordBlockLength, '\0');
      script.texts_answer = std::string(2 * kTextFieldCount, '\0');
    } else {
      // 5 is the cursor row and 7 the cursor index, the reverse of the order in which
      // prepare_state takes the two.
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
  int cursor_index_ = 0, cursor_row_ = 0;
};

TEST_F(PrepareStateTest, FreshStartReadsTheCommandLineTheConfigurationAndTheDrive) {
  auto handler = companion(nullptr);
  // The leading blank and the run of three must not produce empty words, and the words are
  // expected in capitals.
  state_.command_tail = "  one.mid   two";
  ASSERT_TRUE(prepare_state(state_, entry_name_, cursor_index_, cursor_row_).ok());
  EXPECT_EQ(state_.config_path, "C:\\quon.cfg");
  EXPECT_EQ(state_.command_words[0], "C:\\QUON.COM");
  EXPECT_EQ(state_.command_words[1], "ONE.MID");
  EXPECT_EQ(state_.command_words[2], "TWO");
  EXPECT_EQ(state_.switches.merger, SwitchState::kOn);
  EXPECT_EQ(state_.switches.compiler, SwitchState::kOn);
  EXPECT_EQ(state_.switches.gm, SwitchState::kOn);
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
  // The fresh start above ends with this switch on, so finding it off afterwards shows that the
  // saved value won.
  saved.switches.compiler = SwitchState::kOff;
  saved.tool_commands.compile_command = "old $c";
  saved.command_words[1] = "SAVED";
  saved.current_drive = 3;
  saved.drive_count = 3;
  saved.drive_paths[3] = "C:\\SONGS\\";
  // A mask that is not empty is what keeps prepare_state from going on to the fresh set-up.
  saved.file_mask = "*.mid";
  saved.mask_index = 9;
  auto handler = companion(&saved);
  state_.command_tail = "new words";
  ASSERT_TRUE(prepare_state(state_, entry_name_, cursor_index_, cursor_row_).ok());
  EXPECT_EQ(state_.config_path, "quon.cfg");  // the file was not read
  EXPECT_EQ(state_.switches.compiler, SwitchState::kOff);
  EXPECT_EQ(state_.tool_commands.compile_command, "old $c");
  EXPECT_EQ(state_.command_words[1], "SAVED");
  EXPECT_EQ(state_.file_mask, "*.mid");
  EXPECT_EQ(entry_name_, "SONG    .MID");
  EXPECT_EQ(cursor_index_, 7);
  EXPECT_EQ(cursor_row_, 5);
}

TEST_F(PrepareStateTest, LaterEntriesOfARunAskNothing) {
  auto handler = companion(nullptr);
  // With started set the restore is skipped, and with a mask present so is the set-up. The
  // companion runs only so that its empty request log can prove it.
  state_.started = true;
  state_.file_mask = "*.rcp";
  ASSERT_TRUE(prepare_state(state_, entry_name_, cursor_index_, cursor_row_).ok());
  EXPECT_TRUE(handler->requests().empty());
  EXPECT_EQ(state_.config_path, "quon.cfg");
}

}  // namespace

}  // namespace quon
