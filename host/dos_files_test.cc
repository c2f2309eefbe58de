/*
 * Runs the existence and deletion services against real files in a scratch directory mounted as
 * drive C. The fixture starts a machine whose current directory is the root of that tree, so a
 * bare name, a rooted DOS path, a drive path and a host path can reach the same file. After a
 * deletion the tests read the directory straight from the host through names_in, so that the 8.3
 * view cannot hide what happened on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "host/dos_machine.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/unprivileged_run.h"
#include "tests/support/working_directory_guard.h"

namespace quon {

namespace {

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // C is the single mount, so the E: paths in the tests name a drive that has none.
    std::string setting = "C=" + t.path();
    std::string error;
    ASSERT_EQ(start_dos_machine(machine, setting.c_str(), t.path(), error), 0) << error;
  }
  ScratchDirectory t;
  WorkingDirectoryGuard working_directory;  // leaves the tree before it is removed
  DosMachine machine;
};

TEST_F(DosFiles, ExistsIsTrueForFilesOnly) {
  t.file("My Music/Song One.mid");
  t.file("a.mid");
  t.directory("Dir.mid");
  struct Case {
    std::string path;
    bool exists;
  } cases[] = {
      {"C:\\MYMUSI~1\\SONGON~1.MID", true},
      {"\\a.MID", true},
      {"A.MID", true},
      {t / "a.mid", true},
      {"DIR.MID", false},
      {"B.MID", false},
      {"\\NOPE\\A.MID", false},
      {"E:\\A.MID", false},
  };
  for (const Case& c : cases) EXPECT_EQ(dos_file_exists(machine, c.path), c.exists) << c.path;
}

TEST_F(DosFiles, DeleteRemovesExactlyTheFileTheViewNames) {
  t.file("Twins/ABC.MID");
  t.file("Twins/abc.mid");
  t.directory("Twins/Sub");
  // Both twins fold to ABC.MID. The one already spelt that way keeps the name and abc.mid is
  // reached as ABC~1.MID, so the later \twins\abc.mid deletes ABC.MID, although its letters match
  // the twin that is gone.
  EXPECT_EQ(dos_delete_file(machine, "\\TWINS\\ABC~1.MID"), 0);
  EXPECT_EQ(names_in(t / "Twins"), (std::set<std::string>{"ABC.MID", "Sub"}));
  EXPECT_EQ(dos_delete_file(machine, "\\TWINS\\ABC~1.MID"), 2);
  EXPECT_EQ(dos_delete_file(machine, "\\TWINS\\SUB"), 5);
  EXPECT_EQ(dos_delete_file(machine, "\\NOPE\\ABC.MID"), 3);
  EXPECT_EQ(dos_delete_file(machine, "\\twins\\abc.mid"), 0);
  EXPECT_EQ(names_in(t / "Twins"), (std::set<std::string>{"Sub"}));
}

TEST_F(DosFiles, DeleteRefusesFilesTheUserMayNotWrite) {
  UnprivilegedRun run = run_unprivileged([] {
    ScratchDirectory scratch;
    // Unlinking on the host needs write permission on the directory, not on the file, so the 5
    // expected for LOCKED.MID depends on the file's own mode being looked at.
    chmod(scratch.file("locked.mid").c_str(), 0444);
    scratch.file("Locked Dir/in.mid");
    scratch.file("Locked Dir/other.mid");
    chmod((scratch / "Locked Dir").c_str(), 0555);
    DosMachine own_machine;
    std::string error;
    std::string setting = "C=" + scratch.path();
    return start_dos_machine(own_machine, setting.c_str(), scratch.path(), error) == 0 &&
           dos_delete_file(own_machine, "LOCKED.MID") == 5 &&
           dos_delete_file(own_machine, "LOCKED~1\\IN.MID") == 5 &&
           dos_delete_matching(own_machine, "*.MID") == 5 &&
           dos_delete_matching(own_machine, "LOCKED~1\\*.*") == 5 &&
           names_in(scratch.path()).size() == 2 && names_in(scratch / "Locked Dir").size() == 2;
  });
  if (run == UnprivilegedRun::kNotPossible) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_EQ(run, UnprivilegedRun::kPassed);
}

TEST_F(DosFiles, DeleteMatchingDeletesOnlyMatchingFilesOfThatDirectory) {
  for (const char* name :
       {"Work/A.MID", "Work/b.mid", "Work/Long Name.mid", "Work/C.SLG", "Work/.hidden.mid",
        "Work/Sub/E.MID", "Work/_TMP_001.001", "Work/_TMP_001.002", "Work/TMP_001.001", "F.MID"}) {
    t.file(name);
  }
  t.directory("Work/D.MID");
  ASSERT_EQ(mkfifo((t / "Work/pipe.mid").c_str(), 0644), 0);

  // Three files go: A.MID, b.mid and Long Name.mid, whose alias also ends in .MID. The hidden
  // file, the directory D.MID and the pipe match by name too, but stay.
  EXPECT_EQ(dos_delete_matching(machine, "C:\\WORK\\*.MID"), 0);
  EXPECT_EQ(names_in(t / "Work"),
            (std::set<std::string>{"C.SLG", ".hidden.mid", "Sub", "D.MID", "pipe.mid",
                                   "_TMP_001.001", "_TMP_001.002", "TMP_001.001"}));
  EXPECT_EQ(names_in(t / "Work/Sub"), (std::set<std::string>{"E.MID"}));
  EXPECT_TRUE(dos_file_exists(machine, "F.MID"));

  ASSERT_EQ(dos_change_directory(machine, "WORK"), 0);
  EXPECT_EQ(dos_delete_matching(machine, "_tmp_*.*"), 0);  // relative to the current directory
  EXPECT_EQ(names_in(t / "Work"), (std::set<std::string>{"C.SLG", ".hidden.mid", "Sub", "D.MID",
                                                         "pipe.mid", "TMP_001.001"}));
  // D.MID, pipe.mid and .hidden.mid still match by name; being passed over, they give "not found"
  // and not "access denied".
  EXPECT_EQ(dos_delete_matching(machine, "C:*.MID"), 2);  // nothing left that matches
  EXPECT_EQ(dos_delete_matching(machine, "\\NOPE\\*.*"), 3);
  EXPECT_EQ(dos_delete_matching(machine, "\\WORK\\"), 2);
  EXPECT_EQ(dos_delete_matching(machine, "E:*.*"), 3);
  EXPECT_EQ(names_in(t / "Work").size(), 6u);
}

}  // namespace

}  // namespace quon
