#include "host/process.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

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

// A caller of run_host_command that leads a session on a pseudo-terminal of its own, in the
// terminal's foreground, as quon is in the user's terminal. It runs `command` and then writes
// "status=N foreground=F bystander=B": the command's status, whether the caller has the terminal
// again, and whether a process of the caller's group lived through the keys.
// Each step waits for an output of the command, then types keys or sends the caller a signal.
struct TerminalStep {
  std::string after;
  std::string keys;
  int signal_number = 0;
};

struct TerminalRun {
  std::string output;  // everything the terminal showed
  int caller_status = -1;
};

// Reads the terminal until `wanted` has appeared (empty: until the caller has closed it). The
// limit only keeps a broken build from hanging the tests.
bool read_until(int master, const std::string& wanted, std::string& output) {
  for (;;) {
    if (!wanted.empty() && output.find(wanted) != std::string::npos) return true;
    pollfd watched{master, POLLIN, 0};
    if (poll(&watched, 1, 30000) <= 0) return false;
    char buffer[256];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return wanted.empty();
    output.append(buffer, static_cast<size_t>(n));
  }
}

TerminalRun run_on_terminal(const std::string& command, const std::vector<TerminalStep>& steps) {
  TerminalRun run;
  int master = -1;
  pid_t caller = forkpty(&master, nullptr, nullptr, nullptr);
  if (caller == 0) {
    // A bystander in the caller's process group, as the companion is beside the system.
    pid_t bystander = fork();
    if (bystander == 0) {
      pause();
      _exit(0);
    }
    int status = run_host_command(command, "");
    bool bystander_alive = waitpid(bystander, nullptr, WNOHANG) == 0;
    kill(bystander, SIGKILL);
    std::printf("status=%d foreground=%d bystander=%s\n", status,
                tcgetpgrp(STDIN_FILENO) == getpgrp(), bystander_alive ? "alive" : "gone");
    std::fflush(stdout);
    _exit(0);
  }
  if (caller < 0) return run;
  for (const TerminalStep& step : steps) {
    if (!read_until(master, step.after, run.output)) break;
    if (!step.keys.empty()) {
      ssize_t ignored = write(master, step.keys.data(), step.keys.size());
      (void)ignored;
    }
    if (step.signal_number != 0) kill(caller, step.signal_number);
  }
  read_until(master, "", run.output);
  close(master);
  waitpid(caller, &run.caller_status, 0);
  return run;
}

TEST(HostCommand, OnATerminalTheChildHasTheForegroundAndTheEndingsReachIt) {
  struct Case {
    const char* what;
    std::string command;
    std::vector<TerminalStep> steps;
    std::string shown;  // on the terminal at the end
    int caller_signal;  // what ended the caller, 0 for its own exit
  };
  const Case cases[] = {
      // Ctrl+C is the child's: it ends; the caller's group does not get it, and the caller has
      // the terminal back. The shell waits in its own read: a ^C that came while it forked a
      // program could be lost in the shell, which is no fault of the caller.
      {"Ctrl+C",
       "echo ready; read line",
       {{"ready", "\x03"}},
       "status=130 foreground=1 bystander=alive",
       0},
      // Ctrl+Z stops the child; with no shell above the caller (it leads its session) nothing
      // could bring a stopped job back, so the child goes on, and still reads the keys.
      {"Ctrl+Z",
       "echo ready; read line; echo \"got $line\"",
       {{"ready", "\x1atyped\r"}},
       "got typed\r\nstatus=0 foreground=1 bystander=alive",
       0},
      // A termination of the caller goes on to the child's group first, then ends the caller.
      {"SIGTERM to the caller",
       "trap 'echo terminated; exit 0' TERM; sleep 30 & echo ready; wait",
       {{"ready", "", SIGTERM}},
       "terminated",
       SIGTERM},
  };
  for (const Case& c : cases) {
    TerminalRun run = run_on_terminal(c.command, c.steps);
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << c.what << ": " << run.output;
    if (c.caller_signal == 0) {
      EXPECT_TRUE(WIFEXITED(run.caller_status)) << c.what;
    } else {
      EXPECT_TRUE(WIFSIGNALED(run.caller_status) && WTERMSIG(run.caller_status) == c.caller_signal)
          << c.what;
    }
  }
}

}  // namespace

}  // namespace quon
