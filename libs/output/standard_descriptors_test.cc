#include "libs/output/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "libs/output/output_target.h"

namespace tool_output {
namespace {

// What a child started with the descriptors `closed` (bits 0 to 2) closed finds after the guard:
// a bit for each check that failed, so that the child needs no stream to tell it.
int closed_at_start(int closed) {
  const pid_t child = fork();
  if (child == 0) {
    for (int fd = 0; fd <= 2; ++fd) {
      if ((closed & (1 << fd)) != 0) close(fd);
    }
    open_standard_descriptors();
    int wrong = 0;
    for (int fd = 0; fd <= 2; ++fd) {
      if (fcntl(fd, F_GETFD) == -1) wrong |= 1;
    }
    // The next file opened is none of them.
    const int next = open("/dev/null", O_RDONLY);
    if (next <= 2) wrong |= 2;
    // A closed one takes no writes, as before; one that was open still does.
    const bool output_closed = (closed & 2) != 0;
    if (standard_output_is_open() == output_closed) wrong |= 4;
    if ((closed & 4) != 0 && write(STDERR_FILENO, "x", 1) != -1) wrong |= 8;
    char byte;
    if ((closed & 1) != 0 && read(STDIN_FILENO, &byte, 1) != 0) wrong |= 16;
    OutputTarget target;
    const std::string found = find_output_target("test", "-", target);
    if (found != (output_closed ? "is closed" : "")) wrong |= 32;
    if (target.name != "standard output") wrong |= 64;
    _exit(wrong);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

TEST(StandardDescriptors, AClosedOneIsHeldByDevNullAndTakesNoWrites) {
  for (int closed = 0; closed < 8; ++closed) {
    EXPECT_EQ(closed_at_start(closed), 0) << "closed: " << closed;
  }
}

TEST(StandardDescriptors, AStandardOutputOpenForReadingOnlyIsClosedForOutput) {
  const pid_t child = fork();
  if (child == 0) {
    const int reading = open("/dev/null", O_RDONLY);
    dup2(reading, STDOUT_FILENO);
    OutputTarget target;
    _exit(find_output_target("test", "/dev/stdout", target) == "is closed" ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace tool_output
