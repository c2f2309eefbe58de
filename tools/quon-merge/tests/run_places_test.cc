// quon-merge run as a user runs it in the places a host gives it: a temporary directory that is
// set oddly, installed under directory names a shell or Shift-JIS would trip over, a home with
// an accent.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "quon_merge_test_support.h"
#include "tests/support/scratch_directory.h"

namespace quon {
namespace {

using namespace merge_test;
namespace fs = std::filesystem;

// A shell word, single-quoted.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class QuonMergePlaces : public QuonMergeOfTwoSongs {
 protected:
  // An slgc in `place` that leaves a mark when it runs as a program, and runs the shipped one.
  void write_marking_slgc(const std::string& place) {
    const std::string wrapper = place + "/slgc";
    std::ofstream(wrapper) << "#!/bin/sh\n: > " << quoted(path("ran-as-a-program")) << "\nexec "
                           << quoted(home + "/slgc") << " \"$@\"\n";
    fs::permissions(wrapper, fs::perms::owner_all);
  }

  // The merge of a.mid and b.mid by `command` (quon-merge with its environment) of a place
  // named `directory`: merged, nothing that the names spell run, and the marking slgc run as a
  // program or not.
  void expect_merge(const std::string& command, const char* directory, bool as_a_program) {
    fs::remove(path("SMFmerge.MID"));
    Result result = run_command(command + " a.mid b.mid");
    EXPECT_EQ(result.status, 0) << directory << ": " << result.err;
    EXPECT_TRUE(fs::exists(path("SMFmerge.MID"))) << directory;
    EXPECT_EQ(fs::exists(path("ran-as-a-program")), as_a_program) << directory;
    EXPECT_FALSE(fs::exists(path("PWNED"))) << directory;
    fs::remove(path("ran-as-a-program"));
  }

  // quon-merge, the slgc beside it and the shipped quon.cfg copied into `directory` (made
  // below the scratch directory), as an installation there.
  std::string install_in(const std::string& directory) {
    const std::string place = scratch.directory(directory);
    for (const char* name : {"quon-merge", "slgc", "quon.cfg"}) {
      fs::copy_file(home + "/" + name, place + "/" + name);
    }
    return place;
  }
};

TEST_F(QuonMergePlaces, ATemporaryDirectorySetOddlyIsNamedOrPassedOver) {
  write("not-a-directory", "");
  struct Case {
    std::string tmpdir;
    int status;
    std::string message;  // on standard error
  } cases[] = {
      {"", 0, ""},  // empty is unset: /tmp
      {path("missing"), 1, "TMPDIR=" + path("missing") + ": No such file or directory"},
      {path("not-a-directory"), 1, "TMPDIR=" + path("not-a-directory") + ": not a directory"},
  };
  for (const Case& c : cases) {
    fs::remove(path("SMFmerge.MID"));
    auto before = snapshot();
    Result result = run("a.mid b.mid", "TMPDIR='" + c.tmpdir + "' ");
    EXPECT_EQ(result.status, c.status) << c.tmpdir << ": " << result.err;
    if (c.status == 0) {
      EXPECT_TRUE(fs::exists(path("SMFmerge.MID"))) << c.tmpdir;
      continue;
    }
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(snapshot(), before) << c.tmpdir;
  }
}

// The environment of a run that finds quon.cfg only in the home or beside the program.
const std::string kNoOtherQuonCfg =
    "env -u QUON_HOME -u XDG_CONFIG_HOME XDG_CONFIG_DIRS=/nonexistent ";

// Names that a shell would read (a blank, "$(...)", ";", "'", "(") and names that Shift-JIS
// cannot hold or turns into another (é, ü, an emoji, the yen sign that it makes a backslash).
const char* const kAwkwardDirectories[] = {
    "My Programs/quon",
    "bin$(touch${IFS}PWNED)",
    "it's (a;b)",
    "jos\u00e9/\u00fc\u00a5\U0001F600",
};

TEST_F(QuonMergePlaces, InstalledUnderAnyNamesItRunsTheSlgcBesideItWithoutTheShellReadingThem) {
  for (const char* directory : kAwkwardDirectories) {
    const std::string place = install_in(std::string("installed/") + directory);
    // The slgc beside quon-merge is done through its library: the mark never appears.
    fs::remove(place + "/slgc");
    write_marking_slgc(place);
    expect_merge(
        kNoOtherQuonCfg + "HOME=" + quoted(path("nobody")) + " " + quoted(place + "/quon-merge"),
        directory, false);
  }
}

TEST_F(QuonMergePlaces, AQuonCfgUnderAnyNamesRunsItsToolsAsOneWord) {
  for (const char* directory : kAwkwardDirectories) {
    // A quon.cfg whose compiler is a program there, not the slgc beside quon-merge.
    const std::string place = scratch.directory(std::string("tools/") + directory);
    write("tools/" + std::string(directory) + "/quon.cfg", kMergeOnly);
    write_marking_slgc(place);
    expect_merge("env QUON_HOME=" + quoted(place) + " '" QUON_MERGE_BINARY "'", directory, true);
  }
}

TEST_F(QuonMergePlaces, AHomeAndATemporaryDirectoryThatShiftJisCannotSpellWork) {
  for (const char* name : {"jos\u00e9", "M\u00fcller", "yen\u00a5", "smile\U0001F600"}) {
    const std::string user_home = scratch.directory(std::string("home/") + name);
    fs::create_directories(user_home + "/.config/quon");
    fs::copy_file(home + "/quon.cfg", user_home + "/.config/quon/quon.cfg");
    const std::string tmp = scratch.directory(std::string("tmp/") + name);
    fs::remove(path("SMFmerge.MID"));
    Result result = run_command(kNoOtherQuonCfg + "HOME=" + quoted(user_home) +
                                " TMPDIR=" + quoted(tmp) + " '" QUON_MERGE_BINARY "' a.mid b.mid");
    EXPECT_EQ(result.status, 0) << name << ": " << result.err;
    EXPECT_TRUE(fs::exists(path("SMFmerge.MID"))) << name;
    EXPECT_TRUE(fs::is_empty(tmp)) << name;
  }
}

TEST_F(QuonMergePlaces, AHomeTheUserNamesIsTheOnlyPlaceOfItsQuonCfgAndTheHelpSaysSo) {
  // The user's own quon.cfg would do; a QUON_HOME without one still stops the run.
  const std::string user_home = scratch.directory("home/me");
  fs::create_directories(user_home + "/.config/quon");
  fs::copy_file(home + "/quon.cfg", user_home + "/.config/quon/quon.cfg");
  const std::string named = scratch.directory("named home");
  auto before = snapshot();
  Result result =
      run_command("env -u XDG_CONFIG_HOME XDG_CONFIG_DIRS=/nonexistent HOME=" + quoted(user_home) +
                  " QUON_HOME=" + quoted(named) + " '" QUON_MERGE_BINARY "' a.mid b.mid");
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("no quon.cfg in QUON_HOME; looked for " + named + "/quon.cfg"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(snapshot(), before);
  // The place looked at is named as any name is, on one line.
  const std::string odd = scratch.directory("named\x1b[2J");
  Result told =
      run_command("env QUON_HOME=" + quoted(odd) + " '" QUON_MERGE_BINARY "' a.mid b.mid");
  EXPECT_EQ(told.status, 1) << told.err;
  EXPECT_EQ(told.err.find('\x1b'), std::string::npos) << told.err;
  EXPECT_NE(told.err.find("named\\x1b[2J/quon.cfg"), std::string::npos) << told.err;
  EXPECT_NE(run("--help").out.find("quon.cfg is $QUON_HOME/quon.cfg when QUON_HOME is set\n"
                                   "(and nothing else: without one there the run stops), else "
                                   "the first of"),
            std::string::npos);
}

TEST_F(QuonMergePlaces, AFileSizeLimitIsReportedAndTheWorkDirectoryGoes) {
  // The texts of the merge do not fit in 8 blocks of 512 bytes. No "trap '' XFSZ": the limit's
  // signal reaches quon-merge as it would under a user's ulimit.
  write("big.mid", busy_song());
  const std::string tmp = scratch.directory("tmp");
  auto before = snapshot();
  Result result = run("big.mid b.mid", "ulimit -f 8 && TMPDIR=" + quoted(tmp) + " ");
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(QuonMergePlaces, ALaterRunRemovesTheWorkDirectoryOfOneKilledOutright) {
  // A compiler that writes its process id and then waits, so that the kill comes while it runs.
  const std::string tools = scratch.directory("tools");
  const std::string tmp = scratch.directory("tmp");
  const std::string started = path("started");
  write("tools/quon.cfg", kMergeOnly);
  write("tools/slgc", "#!/bin/sh\necho $$ > " + quoted(started + ".new") + "\nmv " +
                          quoted(started + ".new") + " " + quoted(started) + "\nexec sleep 60\n");
  fs::permissions(tools + "/slgc", fs::perms::owner_all);
  const pid_t child = start_quon_merge(tools, {"a.mid", "b.mid"}, tmp);
  ASSERT_GT(child, 0);
  ASSERT_TRUE(appears("started")) << "the compiler never started";
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  kill(std::stoi(read_file(started)), SIGKILL);  // the compiler, left without its run
  ASSERT_EQ(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()), 1)
      << "the killed run left its work directory";

  // Beside it, what is not a killed run's: a directory of the same form without the lock, one
  // whose run still holds its lock (this test does), a link to an abandoned one.
  scratch.directory("tmp/QMnolock");
  scratch.file("tmp/QMlive01/quon-merge.lock");
  const int held = open((tmp + "/QMlive01/quon-merge.lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  scratch.file("elsewhere/QMgone01/quon-merge.lock");
  scratch.file("elsewhere/QMgone01/F001.SLG", "kept where the link points");
  fs::create_directory_symlink(path("elsewhere/QMgone01"), tmp + "/QMlink01");
  // And another killed run's, moved aside by a stop that was itself cut short.
  scratch.file("tmp/QMgone02.stopped/quon-merge.lock");

  Result later = run("a.mid b.mid", "TMPDIR=" + quoted(tmp) + " ");
  EXPECT_EQ(later.status, 0) << later.err;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tmp)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"QMlink01", "QMlive01", "QMnolock"}));
  EXPECT_TRUE(fs::exists(path("elsewhere/QMgone01/F001.SLG")));
  close(held);
}

}  // namespace
}  // namespace quon
