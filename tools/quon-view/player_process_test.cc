// The player as a child, played by small shell scripts: what it gets, how its trouble is told, and
// that it ends when it is stopped and when quon-view dies.
#include "tools/quon-view/player_process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "libs/slg/tests/test_support.h"
#include "tools/quon-view/ending_signals.h"

namespace quon {

namespace {

using Clock = std::chrono::steady_clock;

// A player that is the shell running `script`, with the song as $1.
std::vector<std::string> shell_player(const std::string& script) {
  return {"/bin/sh", "-c", script, "player", kSongPath};
}

// Ended: no such process, or one that has died and waits to be reaped (by whoever adopted it).
bool gone(pid_t pid) {
  if (kill(pid, 0) != 0) return true;
  std::string stat = slg_testing::read_file("/proc/" + std::to_string(pid) + "/stat");
  // The state letter follows the command name, which stands in parentheses and may itself hold
  // spaces or a ')', so the search runs from the end: in "42 (sleep) Z 1" the three characters
  // after the last ')' are " Z ".
  size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && stat.compare(name_end + 1, 3, " Z ") == 0;
}

// Polls for up to five seconds.
template <typename Test>
bool within_seconds(Test test) {
  auto until = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < until) {
    if (test()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return test();
}

// Polls player_running until it returns false. That one call fills `trouble` and forgets the
// process; another would clear the text again, so the polling must stop at the first false, as
// within_seconds does.
std::string ended_trouble(PlayerProcess& process) {
  std::string trouble;
  EXPECT_TRUE(within_seconds([&] { return !player_running(process, trouble); }));
  return trouble;
}

TEST(PlayerProcess, ThePlayerReadsTheSongAndNothingFromTheTerminal) {
  slg_testing::ScratchDirectory dir;
  int song = -1;
  // Writing leaves the descriptor's offset behind the last byte. The player still reads from the
  // start, since opening /dev/fd/3 on Linux opens the file anew with an offset of its own.
  ASSERT_TRUE(memory_file("MThd and the rest", song).ok());
  PlayerProcess process;
  ASSERT_TRUE(start_player(shell_player("cat \"$1\" > '" + dir.file("song") + "'; cat > '" +
                                        dir.file("input") + "'; echo to nobody"),
                           song, PlayerErrors::kKept, process)
                  .ok());
  EXPECT_EQ(ended_trouble(process), "");
  EXPECT_EQ(slg_testing::read_file(dir.file("song")), "MThd and the rest");
  EXPECT_EQ(slg_testing::read_file(dir.file("input")), "");  // /dev/null, not the terminal
  close(song);
}

TEST(PlayerProcess, TroubleIsTheLastLineThePlayerWroteOrHowItEnded) {
  int song = -1;
  ASSERT_TRUE(memory_file("MThd", song).ok());
  struct Case {
    std::vector<std::string> command;
    std::string trouble;
  } cases[] = {
      {shell_player("echo starting >&2; echo 'no audio device' >&2; exit 1"), "no audio device"},
      {shell_player("exit 3"), "the player ended with status 3"},
      {shell_player("kill -KILL $$"), "the player was ended by signal 9"},
      {{"/nonexistent/player", kSongPath}, "cannot run /nonexistent/player"},
  };
  for (const Case& c : cases) {
    PlayerProcess process;
    // This succeeds for the path that does not exist too: fork has worked by then, and it is the
    // child that fails in execv, writes "cannot run" to its error output and exits.
    ASSERT_TRUE(start_player(c.command, song, PlayerErrors::kKept, process).ok());
    EXPECT_EQ(ended_trouble(process), c.trouble);
    EXPECT_EQ(process.pid, -1);
  }
  close(song);
}

TEST(PlayerProcess, StoppingEndsThePlayerEvenOneThatIgnoresSigterm) {
  int song = -1;
  ASSERT_TRUE(memory_file("MThd", song).ok());
  // The first script dies of SIGTERM at once; the second ignores it, so stop_player waits out its
  // grace second and then sends SIGKILL.
  for (const char* script : {"exec sleep 30", "trap '' TERM; while :; do sleep 0.05; done"}) {
    PlayerProcess process;
    ASSERT_TRUE(start_player(shell_player(script), song, PlayerErrors::kKept, process).ok());
    pid_t pid = process.pid;
    std::string trouble;
    EXPECT_TRUE(player_running(process, trouble));
    stop_player(process);
    // No polling here: stop_player returns only after it has reaped the player. The number was
    // copied beforehand because stopping resets process.pid to -1.
    EXPECT_TRUE(gone(pid)) << script;
    EXPECT_EQ(process.pid, -1);
  }
  close(song);
}

TEST(PlayerProcess, ThePlayerEndsWhenQuonViewDies) {
  slg_testing::ScratchDirectory dir;
  std::string pid_file = dir.file("pid");
  pid_t viewer = fork();
  ASSERT_GE(viewer, 0);
  if (viewer == 0) {
    // A quon-view that starts a player and dies without stopping it.
    int song = -1;
    PlayerProcess process;
    if (!memory_file("MThd", song).ok() ||
        !start_player(shell_player("echo $$ > '" + pid_file + "'; exec sleep 30"), song,
                      PlayerErrors::kKept, process)
             .ok()) {
      _exit(1);
    }
    within_seconds([&] { return slg_testing::file_exists(pid_file); });
    _exit(0);
  }
  int status = 0;
  waitpid(viewer, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(within_seconds([&] { return slg_testing::read_file(pid_file).size() > 1; }));
  pid_t player = static_cast<pid_t>(std::stol(slg_testing::read_file(pid_file)));
  // The player is no child of this test, so whoever adopts it reaps it, at a time unknown here;
  // gone also accepts it while it waits for that.
  EXPECT_TRUE(within_seconds([&] { return gone(player); }));
  if (!gone(player)) kill(player, SIGKILL);
}

// The process number a script wrote into a file, once it is there.
pid_t written_pid(const std::string& file) {
  EXPECT_TRUE(within_seconds([&] {
    std::string text = slg_testing::read_file(file);
    return !text.empty() && text.back() == '\n';
  })) << file;
  std::string text = slg_testing::read_file(file);
  // Callers must rule out -1 before they signal the number: kill with -1 reaches every process it
  // may.
  return text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
}

// A wrapper script whose own child plays: it notes the child's process number in `file`.
std::string wrapper(const std::string& file, const char* child_traps, const char* own_traps,
                    const char* then) {
  // With no traps and "wait" the script reads: ( exec sleep 30) & echo $! > 'file'; wait. exec
  // puts sleep in the subshell's place, so $! is the number of sleep itself, and a SIGTERM ignored
  // by the trap stays ignored across it.
  return std::string(own_traps) + " (" + child_traps + " exec sleep 30) & echo $! > '" + file +
         "'; " + then;
}

TEST(PlayerProcess, EverythingThePlayerStartedEndsWithIt) {
  slg_testing::ScratchDirectory dir;
  int song = -1;
  ASSERT_TRUE(memory_file("MThd", song).ok());
  struct Case {
    const char* what;
    std::string script;
    bool stopped;  // by stop_player; else the wrapper ends by itself
  } cases[] = {
      {"a wrapper that waits for its child", wrapper(dir.file("a"), "", "", "wait"), true},
      {"both ignoring SIGTERM", wrapper(dir.file("b"), "trap '' TERM;", "trap '' TERM;", "wait"),
       true},
      {"a wrapper that leaves its child playing", wrapper(dir.file("c"), "", "", "exit 0"), false},
  };
  char name = 'a';
  for (const Case& c : cases) {
    PlayerProcess process;
    ASSERT_TRUE(start_player(shell_player(c.script), song, PlayerErrors::kKept, process).ok());
    pid_t leader = process.pid;
    pid_t child = written_pid(dir.file(std::string(1, name++)));
    ASSERT_GT(child, 0) << c.what;
    if (c.stopped) {
      std::string trouble;
      EXPECT_TRUE(player_running(process, trouble)) << c.what;
      stop_player(process);
    } else {
      // The wrapper exits with 0 and leaves sleep behind, so the trouble is empty; the
      // player_running call that reaps the wrapper also ends the rest of its group.
      EXPECT_EQ(ended_trouble(process), "") << c.what;
    }
    EXPECT_TRUE(gone(leader)) << c.what;
    // The child is reaped by another process, and end_group does not wait for it after a SIGKILL,
    // so its end is polled for, unlike the leader's.
    EXPECT_TRUE(within_seconds([&] { return gone(child); })) << c.what;
    if (!gone(child)) kill(child, SIGKILL);
  }
  close(song);
}

TEST(PlayerProcess, ASignalThatEndsQuonViewEndsThePlayerEvenOneThatIgnoresSigterm) {
  slg_testing::ScratchDirectory dir;
  for (int signal_number : {SIGHUP, SIGUSR1, SIGPOLL, SIGRTMIN}) {
    std::string pid_file = dir.file("pid" + std::to_string(signal_number));
    pid_t viewer = fork();
    ASSERT_GE(viewer, 0);
    if (viewer == 0) {
      // A quon-view playing when the signal comes.
      end_player_on_signals(nullptr);
      int song = -1;
      PlayerProcess process;
      if (!memory_file("MThd", song).ok() ||
          !start_player(shell_player(wrapper(pid_file, "trap '' TERM;", "trap '' TERM;", "wait")),
                        song, PlayerErrors::kKept, process)
               .ok()) {
        _exit(1);
      }
      // pause returns only after a handler has returned; status 2 then tells the parent that the
      // signal did not end this process.
      pause();
      _exit(2);
    }
    // Once the number is there the handlers are set and the player runs, so the signal cannot come
    // too early.
    pid_t child = written_pid(pid_file);
    ASSERT_GT(child, 0);
    kill(viewer, signal_number);
    int status = 0;
    waitpid(viewer, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_TRUE(within_seconds([&] { return gone(child); })) << signal_number;
    if (!gone(child)) kill(child, SIGKILL);
  }
}

}  // namespace

}  // namespace quon
