/*
 * Starts a DosMachine from a drive setting and a host working directory, then checks what the
 * start left in it: mounts, drive count, current drive and current directories. With no setting
 * the mounts come from HOME, so those tests change HOME before the start. Drives are numbered from
 * 1 for A, so 3 is C. The last test runs DOS file operations on drives that are not ready.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "host/dos_machine.h"
#include "tests/support/environment_guard.h"
#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

// Reduces the machine to its non-empty mounts, keyed by drive number. Comparing whole maps makes a
// test fail on a mount that should not exist as well as on a missing one.
std::map<int, std::string> mounts_of(const DosMachine& machine) {
  std::map<int, std::string> mounts;
  for (int drive = 1; drive <= 26; ++drive) {
    if (!machine.mounts[drive].empty()) mounts[drive] = machine.mounts[drive];
  }
  return mounts;
}

TEST(DriveSetting, ReadsLettersAndHostPaths) {
  struct Case {
    const char* setting;
    std::map<int, std::string> mounts;
    // The number of the highest mounted letter, not how many mounts there are: A and Z alone give
    // 26.
    int drive_count;
  } cases[] = {
      {"C=/", {{3, "/"}}, 3},
      {"c=/;d=/home/me/midi/", {{3, "/"}, {4, "/home/me/midi"}}, 4},
      {"A=/mnt//floppy//;Z=/tmp", {{1, "/mnt/floppy"}, {26, "/tmp"}}, 26},
      {"E=/x; F=/y ;", {{5, "/x"}, {6, "/y"}}, 6},
      {"D=/a/./b/../c", {{4, "/a/c"}}, 4},
  };
  for (const Case& c : cases) {
    DosMachine machine;
    std::string error;
    ASSERT_EQ(start_dos_machine(machine, c.setting, "/", error), 0) << c.setting << error;
    EXPECT_EQ(mounts_of(machine), c.mounts) << c.setting;
    EXPECT_EQ(machine.drive_count, c.drive_count) << c.setting;
    EXPECT_EQ(error, "");
  }
}

TEST(DriveSetting, UnsetMountsTheRootAndTheUsersHome) {
  // An empty setting and a lone ";" count as unset. A home that comes down to "/" adds no D, since
  // C already has the root, so the count stays 3.
  struct Case {
    const char* setting;
    const char* home;
    std::map<int, std::string> mounts;
    int drive_count;
  } cases[] = {
      {nullptr, "/home/me", {{3, "/"}, {4, "/home/me"}}, 4},
      {"", "/home/me/", {{3, "/"}, {4, "/home/me"}}, 4},
      {";", "/home//me", {{3, "/"}, {4, "/home/me"}}, 4},
      {nullptr, "/home/a;b=c", {{3, "/"}, {4, "/home/a;b=c"}}, 4},  // not read as a setting
      {nullptr, "/", {{3, "/"}}, 3},
      {nullptr, "//", {{3, "/"}}, 3},
      // A set setting is all there is.
      {"E=/srv", "/home/me", {{5, "/srv"}}, 5},
  };
  for (const Case& c : cases) {
    EnvironmentGuard environment;
    environment.set("HOME", c.home);
    DosMachine machine;
    std::string error;
    ASSERT_EQ(start_dos_machine(machine, c.setting, "/", error), 0) << c.home << error;
    EXPECT_EQ(mounts_of(machine), c.mounts) << c.home;
    EXPECT_EQ(machine.drive_count, c.drive_count) << c.home;
  }
}

TEST(DriveSetting, AHomeOfTheUserDatabaseWhenHomeIsNoPath) {
  // HOME unset or relative falls back to the password database; the drives then hold C=/ and
  // D= that entry, or C=/ alone where the entry is "/" (as it can be for a daemon).
  std::string from_database;
  if (const passwd* user = getpwuid(getuid()); user != nullptr) from_database = user->pw_dir;
  // The cast gives both list elements the type const char*; a bare nullptr beside a string literal
  // would leave the list without one deducible type.
  for (const char* home : {static_cast<const char*>(nullptr), "relative/home"}) {
    EnvironmentGuard environment;
    if (home == nullptr) {
      environment.unset("HOME");
    } else {
      environment.set("HOME", home);
    }
    DosMachine machine;
    std::string error;
    ASSERT_EQ(start_dos_machine(machine, nullptr, "/", error), 0) << error;
    std::map<int, std::string> expected = {{3, "/"}};
    if (!from_database.empty() && from_database[0] == '/' && from_database != "/") {
      expected[4] = std::filesystem::path(from_database).lexically_normal().string();
    }
    EXPECT_EQ(mounts_of(machine), expected) << (home ? home : "unset");
  }
}

TEST(StartDrive, UnderTheDefaultTheHomesDirectoriesAreOnD) {
  ScratchDirectory t;
  t.directory("songs");
  EnvironmentGuard environment;
  environment.set("HOME", t.path());
  DosMachine machine;
  std::string error;
  ASSERT_EQ(start_dos_machine(machine, nullptr, t / "songs", error), 0) << error;
  // C=/ holds the directory too, but D, mounted on HOME, is the deeper mount and wins; the
  // remaining part, songs, becomes its current directory in DOS form.
  EXPECT_EQ(machine.current_drive, 4);
  EXPECT_EQ(machine.current_dirs[4], "\\SONGS\\");
}

TEST(DriveSetting, NamesTheItemThatIsMalformed) {
  struct Case {
    const char* setting;
    // The quotes are part of the searched text, so the message must name the whole item and not
    // just contain its letters. For "C=/;c=/x" that is the second item: a letter given twice is
    // refused whatever its case.
    const char* bad_item;
  } cases[] = {
      {"C", "\"C\""},
      {"C:/x", "\"C:/x\""},
      {"1=/x", "\"1=/x\""},
      {"CC=/x", "\"CC=/x\""},
      {"C=relative", "\"C=relative\""},
      {"C=", "\"C=\""},
      {"C=/;D", "\"D\""},
      {"C=/;c=/x", "\"c=/x\""},
      {"=/x", "\"=/x\""},
  };
  for (const Case& c : cases) {
    DosMachine machine;
    std::string error;
    EXPECT_EQ(start_dos_machine(machine, c.setting, "/", error), 1) << c.setting;
    EXPECT_NE(error.find(c.bad_item), std::string::npos) << c.setting << ": " << error;
  }
}

TEST(StartDrive, IsTheDeepestMountHoldingTheWorkingDirectory) {
  ScratchDirectory t;
  t.directory("music/My Songs/old");
  t.directory("musicbox");
  t.directory("other");
  // A mount given through this link must still hold a working directory named by its real path.
  std::filesystem::create_directory_symlink(t / "music", t / "link");
  std::string root = t.path();

  // The order of the items does not matter: D on music wins before or after C. Whole path
  // components count, so musicbox is not inside music though its name starts the same. When no
  // mount holds the directory, the lowest mounted letter starts at its root: E, though F is
  // written first.
  struct Case {
    std::string setting;
    std::string cwd;
    char drive;
    const char* directory;
  } cases[] = {
      {"C=" + root, root + "/music/My Songs/old", 'C', "\\MUSIC\\MYSONG~1\\OLD\\"},
      {"C=" + root + ";D=" + root + "/music", root + "/music/My Songs", 'D', "\\MYSONG~1\\"},
      {"D=" + root + "/music;C=" + root, root + "/music/My Songs", 'D', "\\MYSONG~1\\"},
      {"C=" + root + ";D=" + root + "/music", root + "/music", 'D', "\\"},
      {"C=" + root + ";D=" + root + "/music", root + "/musicbox", 'C', "\\MUSICBOX\\"},
      {"F=" + root + "/other;E=" + root + "/music", root, 'E', "\\"},  // no mount holds it
      {"C=" + root + "/music", root + "/musicbox", 'C', "\\"},
      {"C=" + root + "/link", root + "/music/My Songs", 'C', "\\MYSONG~1\\"},
      {"C=" + root, "not/absolute", 'C', "\\"},
  };
  for (const Case& c : cases) {
    DosMachine machine;
    std::string error;
    ASSERT_EQ(start_dos_machine(machine, c.setting.c_str(), c.cwd, error), 0) << error;
    EXPECT_EQ(machine.current_drive, c.drive - 'A' + 1) << c.setting << " " << c.cwd;
    EXPECT_EQ(machine.current_dirs[c.drive - 'A' + 1], c.directory) << c.setting << " " << c.cwd;
    // The other drives start at their root, whether they are mounted or not.
    for (int drive = 1; drive <= 26; ++drive) {
      if (drive == c.drive - 'A' + 1) continue;
      EXPECT_EQ(machine.current_dirs[drive], "\\") << drive;
    }
  }
}

TEST(DriveNotReady, ALetterWithoutAMountFailsEveryOperation) {
  ScratchDirectory t;
  t.file("a.txt", "x");
  DosMachine machine;
  std::string error;
  std::string setting = "C=" + t.path() + ";E=" + t.path() + "/gone";
  // The start succeeds although E's directory is missing, and E still counts towards the drive
  // count.
  ASSERT_EQ(start_dos_machine(machine, setting.c_str(), t.path(), error), 0);
  EXPECT_EQ(machine.drive_count, 5);

  // D has no mount; E is mounted on a directory that does not exist.
  for (const char* drive : {"D:", "E:"}) {
    std::string path = std::string(drive) + "\\A.TXT";
    std::string host;
    std::vector<DosEntry> entries;
    DosTextFile file;
    EXPECT_EQ(resolve_dos_path(machine, path, host), 3) << drive;
    EXPECT_EQ(list_dos_directory(machine, std::string(drive) + "\\", entries), 3) << drive;
    EXPECT_FALSE(dos_file_exists(machine, path)) << drive;
    EXPECT_EQ(dos_delete_file(machine, path), 3) << drive;
    EXPECT_EQ(dos_create_text(machine, path, file), 3) << drive;
    EXPECT_EQ(dos_open_text(machine, path, file), 3) << drive;
    EXPECT_EQ(dos_free_space(machine, drive[0] - 'A' + 1), -1) << drive;
  }
  std::string directory;
  // Asking by drive number fails with 15 where the path operations above gave 3; 27 and 0 lie
  // outside the range 1 to 26.
  EXPECT_EQ(dos_current_directory(machine, 4, directory), 15);
  EXPECT_EQ(dos_current_directory(machine, 27, directory), 15);
  EXPECT_EQ(dos_select_drive(machine, 4), 15);
  EXPECT_EQ(dos_select_drive(machine, 0), 15);
  // The refused selections leave the drive that the start chose: C, which holds the scratch
  // directory.
  EXPECT_EQ(machine.current_drive, 3);
  EXPECT_FALSE(dos_file_exists(machine, "5:\\A.TXT"));
}

}  // namespace

}  // namespace quon
