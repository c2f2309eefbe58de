#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/sjis.h"
#include "host/dos_machine.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/working_directory_guard.h"

namespace quon {

namespace {

std::string process_directory() {
  return std::filesystem::current_path().string();
}

// C is the scratch tree, D its "SONGS" directory; the test's own working directory comes back
// at the end.
class DosCurrentDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    t.file("My Music/a.mid");
    t.file("SONGS/OLD/x.mid");
    t.file("表/y.mid");  // 95 5C: a second byte that looks like a backslash
    t.file("file.txt");
    std::string setting = "C=" + t.path() + ";D=" + t.path() + "/SONGS;F=" + t.path() + "/gone";
    std::string error;
    ASSERT_EQ(start_dos_machine(machine, setting.c_str(), t.path(), error), 0) << error;
  }
  std::string real(const std::string& relative) const {
    return std::filesystem::canonical(t / relative).string();
  }

  ScratchDirectory t;
  WorkingDirectoryGuard working_directory;  // leaves the tree before it is removed
  DosMachine machine;
};

TEST_F(DosCurrentDirectory, ChangingDirectoryKeeps83NamesAndMovesTheProcess) {
  struct Case {
    std::string path;
    const char* current_dir;   // of drive C afterwards
    const char* service_form;  // as function 47h gives it
    const char* host;          // under the scratch tree
  } cases[] = {
      {"\\MYMUSI~1", "\\MYMUSI~1\\", "MYMUSI~1", "My Music"},
      {"..\\songs\\old\\", "\\SONGS\\OLD\\", "SONGS\\OLD", "SONGS/OLD"},
      {"..", "\\SONGS\\", "SONGS", "SONGS"},
      {"C:\\", "\\", "", ""},
      {sjis("\\表"), "\\\x95\x5C\\", "\x95\x5C", "表"},
      {t / "My Music", "\\MYMUSI~1\\", "MYMUSI~1", "My Music"},  // a host path
      {"C:\\..\\..", "\\", "", ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(dos_change_directory(machine, c.path), 0) << c.path;
    EXPECT_EQ(machine.current_dirs[3], c.current_dir) << c.path;
    std::string directory;
    EXPECT_EQ(dos_current_directory(machine, 3, directory), 0);
    EXPECT_EQ(directory, c.service_form) << c.path;
    EXPECT_EQ(dos_current_directory(machine, 0, directory), 0);
    EXPECT_EQ(directory, c.service_form) << c.path;
    std::string host = *c.host ? t / c.host : t.path();
    EXPECT_EQ(dos_current_host_directory(machine), host) << c.path;
    EXPECT_EQ(process_directory(), real(c.host)) << c.path;
  }
}

TEST_F(DosCurrentDirectory, AnotherDrivesDirectoryChangesWithoutMovingTheProcess) {
  ASSERT_EQ(dos_change_directory(machine, "\\MYMUSI~1"), 0);
  ASSERT_EQ(dos_change_directory(machine, "D:OLD"), 0);
  EXPECT_EQ(machine.current_dirs[4], "\\OLD\\");
  EXPECT_EQ(machine.current_drive, 3);
  EXPECT_EQ(process_directory(), real("My Music"));

  // A host path under D changes D's directory.
  ASSERT_EQ(dos_change_directory(machine, t / "SONGS"), 0);
  EXPECT_EQ(machine.current_dirs[4], "\\");
  ASSERT_EQ(dos_change_directory(machine, "D:\\OLD\\"), 0);

  ASSERT_EQ(dos_select_drive(machine, 4), 0);
  EXPECT_EQ(machine.current_drive, 4);
  EXPECT_EQ(process_directory(), real("SONGS/OLD"));
  EXPECT_EQ(dos_current_host_directory(machine), t / "SONGS/OLD");
  ASSERT_EQ(dos_select_drive(machine, 3), 0);
  EXPECT_EQ(process_directory(), real("My Music"));
}

TEST_F(DosCurrentDirectory, AFailedChangeLeavesEverythingAsItWas) {
  ASSERT_EQ(dos_change_directory(machine, "\\SONGS"), 0);
  for (std::string path : {std::string("\\NOPE"), std::string("\\FILE.TXT"), std::string("E:\\"),
                           std::string("F:\\"), std::string("/"), t / "nope"}) {
    EXPECT_EQ(dos_change_directory(machine, path), 3) << path;
    EXPECT_EQ(machine.current_dirs[3], "\\SONGS\\") << path;
    EXPECT_EQ(process_directory(), real("SONGS")) << path;
  }
  // A mounted drive whose directory is gone can be selected, but not entered.
  EXPECT_EQ(dos_select_drive(machine, 6), 3);
  EXPECT_EQ(machine.current_drive, 6);
  EXPECT_EQ(process_directory(), real("SONGS"));
}

TEST_F(DosCurrentDirectory, FreeSpaceIsWhatTheFileSystemLeavesTheUser) {
  EXPECT_GT(dos_free_space(machine, 3), 0);
  EXPECT_GT(dos_free_space(machine, 0), 0);
  EXPECT_EQ(dos_free_space(machine, 5), -1);  // no mount
  EXPECT_EQ(dos_free_space(machine, 6), -1);  // mounted on nothing
}

}  // namespace

}  // namespace quon
