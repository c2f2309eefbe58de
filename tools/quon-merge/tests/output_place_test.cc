// Where quon-merge puts the merged SMF, run as a user runs it: -o names what slgc's -o names
// (a file replaced with its mode kept and its links followed, a device, a FIFO or standard
// output written into, a directory refused), a file that is there is replaced only with
// --replace however late it appeared.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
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

class QuonMergeOutput : public QuonMergeOfTwoSongs {
 protected:
  void SetUp() override {
    QuonMergeOfTwoSongs::SetUp();
    Result plain = run("a.mid b.mid -o plain.mid");
    ASSERT_EQ(plain.status, 0) << plain.err;
    merged = read_file(path("plain.mid"));
    fs::remove(path("plain.mid"));
  }
  std::string merged;  // what the merge of a.mid and b.mid writes to a file
};

TEST_F(QuonMergeOutput, ALinkIsFollowedAndTheFileItNamesKeepsItsMode) {
  write("songs/result.mid", "the old result");
  chmod(path("songs/result.mid").c_str(), 0640);
  fs::create_symlink("songs/result.mid", path("result link.mid"));
  Result result = run("a.mid b.mid -o 'result link.mid' --replace");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink(path("result link.mid")));
  EXPECT_EQ(read_file(path("songs/result.mid")), merged);
  struct stat st;
  ASSERT_EQ(stat(path("songs/result.mid").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(path("songs")), fs::directory_iterator()), 1)
      << "a temporary was left beside the file";
}

TEST_F(QuonMergeOutput, DevicesFifosAndStandardOutputAreWrittenIntoNeverReplaced) {
  // A device of the test's own where it may make one (the superuser), else the machine's null
  // device, which nobody else could replace.
  std::string device = "/dev/null";
  if (geteuid() == 0 && mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    device = path("null");
  }
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  for (const char* replace : {"", " --replace"}) {
    Result into_device = run("a.mid b.mid -o '" + device + "'" + replace);
    EXPECT_EQ(into_device.status, 0) << into_device.err;
    struct stat st;
    ASSERT_EQ(stat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << device << " was replaced";

    // The FIFO's reader gets the merged SMF (and gives up if nothing ever comes).
    Result into_fifo = run_command("{ timeout 60 cat pipe > from-pipe & env QUON_HOME='" + home +
                                   "' '" QUON_MERGE_BINARY "' a.mid b.mid -o pipe" + replace +
                                   "; status=$?; wait; exit $status; }");
    EXPECT_EQ(into_fifo.status, 0) << into_fifo.err;
    ASSERT_EQ(lstat(path("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
    EXPECT_EQ(read_file(path("from-pipe")), merged);

    Result to_standard_output = run("a.mid b.mid -o -" + std::string(replace));
    EXPECT_EQ(to_standard_output.status, 0) << to_standard_output.err;
    EXPECT_EQ(to_standard_output.out, merged);
  }
  // Nothing to keep the text beside, and a directory is no output.
  fs::remove(path("pipe"));  // the snapshots read every file
  fs::create_directory(path("folder.mid"));
  struct Case {
    std::string arguments;
    std::string message;
  } refused[] = {
      {"-o - --keep-text", "--keep-text puts the merged text beside the merged SMF"},
      {"-o '" + device + "' --keep-text", "--keep-text puts the merged text beside the merged SMF"},
      {"-o folder.mid --replace", "folder.mid: is a directory"},
      {"-o nowhere/merged.mid",
       "nowhere/merged.mid: its directory nowhere/ cannot be written: No "
       "such file or directory"},
  };
  for (const Case& c : refused) {
    auto before = snapshot();
    Result result = run("a.mid b.mid " + c.arguments);
    EXPECT_EQ(result.status, 1) << c.arguments;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << ": " << result.err;
    EXPECT_EQ(snapshot(), before) << c.arguments;
  }
}

TEST_F(QuonMergeOutput, AFileThatAppearsWhileTheMergeRunsIsNotReplacedWithoutReplace) {
  // The first run's compiler waits until the test lets it go, after a second run has written
  // the same output: the first finds the name taken when it comes to place its SMF.
  const std::string tools = scratch.directory("tools");
  write("tools/quon.cfg", kMergeOnly);
  write("tools/slgc", "#!/bin/sh\n: > '" + path("waiting") + "'\nwhile [ ! -e '" + path("go") +
                          "' ]; do sleep 0.01; done\nexec '" + home + "/slgc' \"$@\"\n");
  fs::permissions(tools + "/slgc", fs::perms::owner_all);
  for (const char* decision : {"", "--no-replace"}) {
    fs::remove(path("SMFmerge.MID"));
    fs::remove(path("waiting"));
    fs::remove(path("go"));
    std::vector<std::string> arguments = {"b.mid", "a.mid"};
    if (*decision != '\0') arguments.push_back(decision);
    const pid_t first = start_quon_merge(tools, arguments);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(appears("waiting")) << "the first run's compiler never started";
    Result second = run("a.mid b.mid " + std::string(decision));
    EXPECT_EQ(second.status, 0) << second.err;
    write("go", "");
    int status = 0;
    waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << decision << ": " << status;
    EXPECT_EQ(read_file(path("SMFmerge.MID")), merged) << decision;  // the second run's
    for (const std::string& name : scratch.names()) {
      EXPECT_NE(name.rfind(".quon-merge", 0), 0u) << name << " was left";
    }
  }
}

// The text kept from a single SLG text is that text itself: the user's file, which the run only
// reads. It is copied beside the SMF, whatever names the outputs take.
TEST_F(QuonMergeOutput, AnOutputThatIsAnInputIsRefusedWhateverTheOption) {
  ASSERT_EQ(link(path("a.mid").c_str(), path("hard.mid").c_str()), 0);
  fs::create_symlink("a.mid", path("soft.mid"));
  write("text.slg",
        "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n@MTrk 1\r\n"
        "   1|1|000 @BEAT 4/4\r\n   2|1|000 @EOT\r\n@END\r\n");
  struct Case {
    std::string words;
    std::string told;
  } cases[] = {
      {"a.mid b.mid -o a.mid", "a.mid"},
      {"a.mid b.mid -o A.MID", "a.mid"},  // the file of that name in another case
      {"b.mid a.mid -o hard.mid", "hard.mid"},
      {"b.mid hard.mid -o soft.mid", "soft.mid"},
      {"text.slg b.mid --keep-text -o text.mid", "text.slg"},
  };
  const auto before = snapshot();
  for (const Case& c : cases) {
    for (const char* option : {"", " --replace", " --no-replace"}) {
      Result result = run(c.words + option);
      EXPECT_EQ(result.status, 1) << c.words << option;
      EXPECT_EQ(result.err, "quon-merge: " + c.told + ": would replace the input itself\n")
          << c.words << option;
      EXPECT_EQ(snapshot(), before) << c.words << option;
    }
  }
}

TEST_F(QuonMergeOutput, TheKeptTextOfASingleTextLeavesThatTextAsItWas) {
  const std::string text =
      "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n@MTrk 1\r\n"
      "   1|1|000 @BEAT 4/4\r\n   2|1|000 @EOT\r\n@END\r\n";
  for (const char* output : {"kept.mid", "song.mid"}) {  // beside it, and in its own place
    write("song.slg", text);
    chmod(path("song.slg").c_str(), 0640);
    Result result = run("song.slg --keep-text --replace -o " + std::string(output));
    ASSERT_EQ(result.status, 0) << output << ": " << result.err;
    struct stat st;
    ASSERT_EQ(lstat(path("song.slg").c_str(), &st), 0) << output;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << output;
    EXPECT_EQ(st.st_mode & 07777, 0640u) << output;
    EXPECT_EQ(read_file(path("song.slg")), text) << output;
    const std::string kept = fs::path(output).replace_extension(".slg").string();
    ASSERT_EQ(lstat(path(kept).c_str(), &st), 0) << output;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << output;
    EXPECT_EQ(read_file(path(kept)), text) << output;
  }
}

}  // namespace
}  // namespace quon
