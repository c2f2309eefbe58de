/*
 * Runs the three path helpers against a machine started over a scratch directory, so real
 * directory changes stand behind the DOS paths. The fixture mounts the drives and reads the drive
 * info once; the tests then load entries from the machine, apply entries to it and ask it where it
 * ended up.
 */
#include "filer/path_helpers.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_directory.h"
#include "tests/support/working_directory_guard.h"

namespace quon {

namespace {

class PathHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.directory("Songs/Old");
    // E is left out and F names a directory that was not made, which gives one letter without a
    // mount and one without a directory, while F still brings the count to 6.
    setting_ = "C=/;D=" + scratch_.path() + ";F=" + scratch_.path() + "/nowhere";
    std::string error;
    ASSERT_EQ(start_dos_machine(state_.machine, setting_.c_str(), scratch_.path(), error), 0)
        << error;
    read_drive_info(state_);
  }
  WorkingDirectoryGuard working_directory_;  // applying a drive path moves the process
  ScratchDirectory scratch_;
  std::string setting_;
  AppState state_;
};

TEST_F(PathHelpersTest, DriveInfoComesFromTheMachine) {
  EXPECT_EQ(state_.current_drive, 4);  // D holds the working directory
  EXPECT_EQ(state_.drive_count, 6);    // the highest mounted letter
}

TEST_F(PathHelpersTest, NoMoreThanTwentySixDrives) {
  state_.machine.drive_count = 30;  // a machine that reports more than there are letters
  read_drive_info(state_);
  EXPECT_EQ(state_.drive_count, 26);
}

TEST_F(PathHelpersTest, LoadFillsAnEmptyEntryOnceFromTheCurrentDirectory) {
  std::string entry;
  load_drive_path(state_, 4, entry);
  EXPECT_EQ(entry, "D:\\");  // the root: three characters
  ASSERT_EQ(dos_change_directory(state_.machine, "D:\\SONGS\\OLD"), 0);
  load_drive_path(state_, 4, entry);
  EXPECT_EQ(entry, "D:\\");  // known once, never asked again
  std::string fresh;
  load_drive_path(state_, 4, fresh);
  EXPECT_EQ(fresh, "D:\\SONGS\\OLD\\");
  // The root is written before the directory is asked for, so a query that fails or comes back
  // empty leaves just the root.
  std::string not_ready, no_mount;
  load_drive_path(state_, 6, not_ready);
  load_drive_path(state_, 5, no_mount);
  EXPECT_EQ(not_ready, "F:\\");
  EXPECT_EQ(no_mount, "E:\\");
}

TEST_F(PathHelpersTest, ADirectoryEndingInTheSecondByte5CKeepsItWhole) {
  scratch_.directory("表");  // 95 5C
  ASSERT_EQ(dos_change_directory(state_.machine, "D:\\\x95\x5C"), 0);
  std::string entry;
  load_drive_path(state_, 4, entry);
  EXPECT_EQ(entry, "D:\\\x95\x5C\\");
  // Going to the root first makes the next call do the move itself; the directory was already
  // current.
  apply_drive_path(state_, 4, "D:\\");
  apply_drive_path(state_, 4, entry);
  std::string directory;
  dos_current_directory(state_.machine, 4, directory);
  EXPECT_EQ(directory, "\x95\x5C");
  // Without the closing backslash the last byte is the character's own, and is kept.
  apply_drive_path(state_, 4, "D:\\");
  // The entry is longer than three bytes and ends in 5C, so only the byte class keeps the
  // character from being cut to 95.
  apply_drive_path(state_, 4, "D:\\\x95\x5C");
  dos_current_directory(state_.machine, 4, directory);
  EXPECT_EQ(directory, "\x95\x5C");
}

TEST_F(PathHelpersTest, ApplySelectsTheDriveAndEntersTheDirectory) {
  apply_drive_path(state_, 3, "");
  EXPECT_EQ(state_.machine.current_drive, 3);
  apply_drive_path(state_, 4, "D:\\SONGS\\OLD\\");
  EXPECT_EQ(state_.machine.current_drive, 4);
  std::string directory;
  dos_current_directory(state_.machine, 4, directory);
  EXPECT_EQ(directory, "SONGS\\OLD");
  apply_drive_path(state_, 4, "D:\\");
  dos_current_directory(state_.machine, 4, directory);
  EXPECT_EQ(directory, "");
  apply_drive_path(state_, 4, "D:\\GONE\\");  // ignored: the directory stays
  dos_current_directory(state_.machine, 4, directory);
  EXPECT_EQ(directory, "");
}

}  // namespace

}  // namespace quon
