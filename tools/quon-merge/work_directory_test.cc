#include "work_directory.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "libs/output/output_file.h"
#include "libs/output/output_target.h"
#include "tests/support/scratch_directory.h"

namespace quon {
namespace {

// A run stopped while its merged SMF is on its way to its place (written under a temporary name
// beside the target): the temporary goes with the work directory, whichever stop it is.
TEST(WorkDirectory, AStopWhileTheOutputIsOnItsWayLeavesNeitherBehind) {
  ScratchDirectory scratch;
  const std::string tmp = scratch.directory("tmp");
  const std::string out = scratch.directory("out");
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGRTMIN}) {
    pid_t child = fork();
    if (child == 0) {
      setenv("TMPDIR", tmp.c_str(), 1);
      WorkDirectory work;
      if (!work.make().empty()) _exit(2);
      tool_output::OutputTarget target;
      if (!tool_output::find_output_target("quon-merge", out + "/merged.mid", target).empty()) {
        _exit(3);
      }
      tool_output::OutputFile output("quon-merge");
      if (!output.open(target).empty()) _exit(4);
      std::fputs("half of it", output.file());
      std::fflush(output.file());
      raise(signal_number);
      _exit(5);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
        << signal_number << ": " << status;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << signal_number;
    EXPECT_TRUE(std::filesystem::is_empty(out)) << signal_number;
  }
}

}  // namespace
}  // namespace quon
