#include "host/process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <iterator>

#include "host/host_command.h"
#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(HostCommand, QuotedArgumentIsOneArgumentInTheGivenDirectory) {
  ScratchDirectory scratch;
  std::string place = scratch.directory("work dir");
  const std::string awkward = "a b 'c' \"d\";touch PWNED.mid;$(touch PWNED2)";
  std::string command = "printf '%s\\n' " + shell_quote(awkward) + " > args.txt; pwd > where.txt";
  EXPECT_EQ(run_host_command(command, place), 0);
  EXPECT_EQ(contents(place + "/args.txt"), awkward + "\n");
  EXPECT_EQ(contents(place + "/where.txt"), place + "\n");
  for (const char* name : {"PWNED.mid", "PWNED2"}) {
    EXPECT_FALSE(std::filesystem::exists(place + "/" + name)) << name;
    EXPECT_FALSE(std::filesystem::exists(scratch / name)) << name;
  }
}

TEST(HostCommand, EndingsBecomeStatuses) {
  struct Case {
    const char* command;
    int status;
  };
  const Case cases[] = {
      {"true", 0},
      {"exit 3", 3},
      {"kill -TERM $$", 128 + SIGTERM},
      {"no-such-program-here 2>/dev/null", 127},
  };
  for (const Case& c : cases) EXPECT_EQ(run_host_command(c.command, ""), c.status) << c.command;
}

TEST(HostCommand, ADirectoryThatCannotBeEnteredRunsNothing) {
  ScratchDirectory scratch;
  std::string marker = scratch / "ran";
  EXPECT_EQ(run_host_command("touch " + shell_quote(marker), scratch / "missing"), 127);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(HostCommand, AStartedCommandWritesItsOutputToTheFileGiven) {
  ScratchDirectory scratch;
  std::string place = scratch.directory("work dir");
  const std::string output = scratch / "said.txt";
  struct Case {
    std::string command;
    std::string said;
    int status;
  } cases[] = {
      // Plain words start the program directly; the arguments arrive unchanged.
      {"/bin/echo " + shell_quote("a 'b' c;d") + " x", "a 'b' c;d x\n", 0},
      {"/bin/pwd", place + "\n", 0},
      {"/no/such/program a", "quon: /no/such/program: No such file or directory\n", 127},
      // Anything else goes through the shell as before.
      {"echo $((1 + 2)) >&2; exit 4", "3\n", 4},
  };
  for (const Case& c : cases) {
    pid_t child = start_host_command(c.command, place, output);
    ASSERT_GT(child, 0);
    EXPECT_EQ(finish_host_command(child), c.status) << c.command;
    EXPECT_EQ(contents(output), c.said) << c.command;
  }
}

TEST(HostCommand, InterruptsGoToTheChildOnly) {
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  // The child interrupts its parent, as Ctrl+C at the terminal would reach both; the parent
  // lives on and the child's own interrupt still ends the child.
  EXPECT_EQ(run_host_command("kill -INT $PPID; kill -QUIT $PPID; kill -INT $$", ""), 128 + SIGINT);
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace

}  // namespace quon
