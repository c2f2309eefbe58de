#include <gtest/gtest.h>

#include "base/sjis.h"
#include "host/dos_machine.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/unprivileged_run.h"

namespace quon {

namespace {

// C is the whole scratch tree, D its SONGS directory.
class DosPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    t.file("My Music/Song One.mid");
    t.file("My Music/a.mid");
    t.file("SONGS/OLD/x.mid");
    t.file("曲/歌.mid");
    t.file("Mixed/FiLe.MiD");
    t.file("Twins/ABC.MID");
    t.file("Twins/abc.mid");
    std::string setting = "C=" + t.path() + ";D=" + t.path() + "/SONGS";
    std::string error;
    ASSERT_EQ(start_dos_machine(machine, setting.c_str(), t.path(), error), 0) << error;
  }
  std::string host(const std::string& relative) const {
    return relative.empty() ? t.path() : t / relative;
  }

  ScratchDirectory t;
  DosMachine machine;
};

TEST_F(DosPaths, ResolveFindsComponentsThroughTheView) {
  struct Case {
    const char* current_dir;  // of drive C
    std::string path;
    int status;
    std::string host;  // under the scratch tree
  } cases[] = {
      {"\\", "C:\\MYMUSI~1\\SONGON~1.MID", 0, "My Music/Song One.mid"},
      {"\\", "c:\\mymusi~1\\A.MID", 0, "My Music/a.mid"},
      {"\\", "C:/MYMUSI~1/a.mid", 0, "My Music/a.mid"},
      {"\\", "C:\\MIXED\\file.mid", 0, "Mixed/FiLe.MiD"},
      {"\\", "C:\\My Music\\a.mid", 0, "My Music/a.mid"},  // a host name given exactly
      {"\\", "\\SONGS\\OLD\\X.MID", 0, "SONGS/OLD/x.mid"},
      {"\\", "\\TWINS\\abc.mid", 0, "Twins/ABC.MID"},  // the twin that keeps the 8.3 name
      {"\\", "\\TWINS\\ABC~1.MID", 0, "Twins/abc.mid"},
      {"\\", sjis("\\曲\\歌.MID"), 0, "曲/歌.mid"},
      {"\\SONGS\\OLD\\", "X.MID", 0, "SONGS/OLD/x.mid"},
      {"\\SONGS\\OLD\\", "..\\OLD\\.\\X.MID", 0, "SONGS/OLD/x.mid"},
      {"\\SONGS\\OLD\\", "C:X.MID", 0, "SONGS/OLD/x.mid"},
      {"\\SONGS\\OLD\\", "", 0, "SONGS/OLD"},
      {"\\SONGS\\OLD\\", "..", 0, "SONGS"},
      {"\\SONGS\\", "OLD\\", 0, "SONGS/OLD"},
      {"\\", "C:\\", 0, ""},
      {"\\", "C:..\\..\\..\\SONGS", 0, "SONGS"},               // ".." at the root stays there
      {"\\", "D:\\..\\..\\OLD\\X.MID", 0, "SONGS/OLD/x.mid"},  // D never leaves its mount
      {"\\", "D:OLD\\X.MID", 0, "SONGS/OLD/x.mid"},
      {"\\", "C:\\NEW.MID", 2, "NEW.MID"},  // missing last component: kept as written
      {"\\", "C:\\mymusi~1\\New Name.mid", 2, "My Music/New Name.mid"},
      {"\\", sjis("\\曲\\新しい.MID"), 2, "曲/新しい.MID"},
      {"\\SONGS\\", "new.slg", 2, "SONGS/new.slg"},
      {"\\", "C:\\NOPE\\NEW.MID", 3, "NOPE/NEW.MID"},
      {"\\", "C:\\NOPE\\", 3, "NOPE"},
      {"\\", "C:\\MYMUSI~1\\A.MID\\B", 3, "My Music/a.mid"},  // a file is no directory
      {"\\", "C:\\MYMUSI~1\\A.MID\\", 3, "My Music/a.mid"},
      {"\\", std::string("C:\\MYMUSI~1\\A\0.MID", 17), 3, ""},  // never a host call with it
  };
  for (const Case& c : cases) {
    machine.current_dirs[3] = c.current_dir;
    std::string host_path;
    EXPECT_EQ(resolve_dos_path(machine, c.path, host_path), c.status) << c.path;
    if (c.path.find('\0') == std::string::npos) {
      EXPECT_EQ(host_path, host(c.host)) << c.path;
    }
  }
}

TEST_F(DosPaths, ADriveWhoseNamesAreTakenAsWrittenLooksNothingUp) {
  t.file("WORK/F0001.MID");
  t.file("WORK/_tmp_1000.001");
  std::string error;
  ASSERT_EQ(start_dos_machine(machine, ("C=" + t.path() + "/WORK").c_str(), t.path(), error), 0);
  machine.names_as_written[3] = true;
  struct Case {
    const char* path;
    int status;
    const char* host;  // under WORK
  } cases[] = {
      {"C:\\F0001.MID", 0, "F0001.MID"},
      {"_tmp_1000.001", 0, "_tmp_1000.001"},    // longer than 8.3: no alias needed
      {"C:\\f0001.mid", 2, "f0001.mid"},        // another letter case is another name
      {"C:\\_TMP_1~1.001", 2, "_TMP_1~1.001"},  // and an alias no name at all
      {"C:\\F0002.SLG", 2, "F0002.SLG"},
      {"C:\\NONE\\F0002.SLG", 3, "NONE/F0002.SLG"},
  };
  for (const Case& c : cases) {
    std::string host_path;
    EXPECT_EQ(resolve_dos_path(machine, c.path, host_path), c.status) << c.path;
    EXPECT_EQ(host_path, t / ("WORK/" + std::string(c.host))) << c.path;
  }
  EXPECT_TRUE(dos_file_exists(machine, "F0001.MID"));
  EXPECT_FALSE(dos_file_exists(machine, "f0001.MID"));
}

TEST_F(DosPaths, ResolveTakesHostPathsAsTheyAre) {
  struct Case {
    std::string path;
    int status;
  } cases[] = {
      {t / "My Music/a.mid", 0}, {t / "My Music/", 0},       {t / "My Music/zz.mid", 2},
      {t / "nope/zz.mid", 3},    {t / "My Music/a.mid/", 3}, {"/", 0},
  };
  for (const Case& c : cases) {
    std::string host_path;
    EXPECT_EQ(resolve_dos_path(machine, c.path, host_path), c.status) << c.path;
    std::string expected =
        c.path.size() > 1 && c.path.back() == '/' ? c.path.substr(0, c.path.size() - 1) : c.path;
    EXPECT_EQ(host_path, expected);
  }
}

TEST_F(DosPaths, HostPathsInTheSystemsTextsAreShiftJis) {
  // A host path reaches the view from a Shift-JIS text (a setting, an environment value).
  std::string host_path;
  EXPECT_EQ(resolve_dos_path(machine, sjis(t / "曲/歌.mid"), host_path), 0);
  EXPECT_EQ(host_path, t / "曲/歌.mid");
}

TEST_F(DosPaths, UnmountedDrivesAndBadLettersAreNotFound) {
  std::string host_path;
  for (const char* path : {"E:\\X.MID", "E:X.MID", "1:\\X.MID", "?:X"}) {
    EXPECT_EQ(resolve_dos_path(machine, path, host_path), 3) << path;
  }
}

TEST_F(DosPaths, DosPathOfHostUsesTheDeepestMountAndThe83Names) {
  struct Case {
    std::string host;
    int status;
    std::string dos;
  } cases[] = {
      {t / "My Music/Song One.mid", 0, "C:\\MYMUSI~1\\SONGON~1.MID"},
      {t / "My Music/", 0, "C:\\MYMUSI~1\\"},
      {t / "Twins/abc.mid", 0, "C:\\TWINS\\ABC~1.MID"},
      {t / "曲/歌.mid", 0, sjis("C:\\曲\\歌.MID")},
      {t / "SONGS/OLD", 0, "D:\\OLD"},
      {t / "SONGS", 0, "D:\\"},
      {t / "SONGS/", 0, "D:\\"},
      {t.path(), 0, "C:\\"},
      {t / "SONGS/../My Music//./", 0, "C:\\MYMUSI~1\\"},
      {t / "nope/x", 3, ""},
      {"/", 3, ""},  // above every mount
      {"relative/x", 3, ""},
  };
  for (const Case& c : cases) {
    std::string dos;
    EXPECT_EQ(dos_path_of_host(machine, c.host, dos), c.status) << c.host;
    EXPECT_EQ(dos, c.dos) << c.host;
  }
}

TEST(SystemPathOfHost, EveryHostPathHasATextThatNamesItExactly) {
  // The places people have: a home with an accent, a program directory with a blank, names a
  // shell would read, and one that CP932 would turn into a backslash. No mount holds them (the
  // machine has only drive C on an empty directory), as when quon.cfg lies outside the drives.
  struct Case {
    const char* directory;
    bool aliased;  // the text writes it by its 8.3 name
  } cases[] = {
      {"songs", false},      {"bin$(touch${IFS}PWNED)", false},
      {"a;b", false},        {"it's", false},
      {"(x)", false},        {"曲", false},
      {"josé", true},        {"Müller", true},
      {"bin¥", true},        {"😀 songs", true},
      {"My Programs", true},
  };
  ScratchDirectory t;
  ScratchDirectory elsewhere;
  DosMachine machine;
  std::string error;
  std::string setting = "C=" + elsewhere.path();
  ASSERT_EQ(start_dos_machine(machine, setting.c_str(), elsewhere.path(), error), 0) << error;
  for (const Case& c : cases) {
    std::string file = t.file(std::string(c.directory) + "/quon/quon.cfg");
    std::string text;
    EXPECT_TRUE(system_path_of_host(machine, file, text)) << c.directory;
    std::string shown;
    utf8_from_sjis(text, shown);
    EXPECT_EQ(shown.find(c.directory) == std::string::npos, c.aliased) << shown;
    EXPECT_EQ(shown.find(' '), std::string::npos) << shown;
    std::string host_path;
    EXPECT_EQ(resolve_dos_path(machine, text, host_path), 0) << shown;
    EXPECT_EQ(host_path, file) << shown;
    EXPECT_TRUE(dos_file_exists(machine, text)) << shown;

    // A directory keeps its final "/", and a file to be made there is found by the same text.
    std::string directory = t / (std::string(c.directory) + "/quon/");
    ASSERT_TRUE(system_path_of_host(machine, directory, text)) << c.directory;
    EXPECT_EQ(text.back(), '/');
    EXPECT_EQ(resolve_dos_path(machine, text + "new.txt", host_path), 2) << shown;
    EXPECT_EQ(host_path, directory + "new.txt");
  }
}

TEST(SystemPathOfHost, ANameTheTextsCannotHoldMustBeOnDisk) {
  ScratchDirectory t;
  DosMachine machine;
  std::string text;
  // Not on disk, it has no 8.3 name to be written by.
  EXPECT_FALSE(system_path_of_host(machine, t / "josé/quon.cfg", text));
  // Below an existing place, a missing name that the texts hold is kept as written.
  t.file("josé/old.txt");
  ASSERT_TRUE(system_path_of_host(machine, t / "josé/quon.cfg", text));
  std::string host_path;
  EXPECT_EQ(resolve_dos_path(machine, text, host_path), 2);
  EXPECT_EQ(host_path, t / "josé/quon.cfg");
  EXPECT_FALSE(system_path_of_host(machine, "relative/path", text));
}

TEST(DosPathsUnreadable, ADirectoryThatCannotBeReadIsPassedByTheNameAsWritten) {
  UnprivilegedRun run = run_unprivileged([] {
    ScratchDirectory t;
    t.file("Closed/in.mid");
    chmod((t / "Closed").c_str(), 0311);  // may be entered, not read
    DosMachine machine;
    std::string error;
    std::string setting = "C=" + t.path();
    std::string host_path;
    std::string dos;
    return start_dos_machine(machine, setting.c_str(), t.path(), error) == 0 &&
           resolve_dos_path(machine, "C:\\CLOSED\\in.mid", host_path) == 0 &&
           host_path == t / "Closed/in.mid" &&
           dos_path_of_host(machine, t / "Closed/in.mid", dos) == 0 && dos == "C:\\CLOSED\\IN.MID";
  });
  if (run == UnprivilegedRun::kNotPossible) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_EQ(run, UnprivilegedRun::kPassed);
}

}  // namespace

}  // namespace quon
