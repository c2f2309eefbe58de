#include "libs/pool/work_limits.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace pool {
namespace {

// Under `taskset -c 0` a program counts one processor, whatever the machine has.
TEST(WorkLimits, TheAffinityMaskIsWhatCounts) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  const int all = usable_processors();
  EXPECT_EQ(all, CPU_COUNT(&before));
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(usable_processors(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

// slgc works alone on 2 processors, and on a few more at most.
TEST(WorkLimits, ToolThreads) {
  EXPECT_EQ(tool_threads(1), 1);
  EXPECT_EQ(tool_threads(2), 1);
  EXPECT_EQ(tool_threads(3), 2);
  EXPECT_EQ(tool_threads(16), 3);
}

// Small files get no helpers; one huge input takes the processors, within the caps.
TEST(WorkLimits, WorkThreads) {
  const WorkThreads small = work_threads(2, 500, 500 * 5000);
  EXPECT_EQ(small.merge, 1);
  EXPECT_EQ(small.dissolve, 1);
  EXPECT_EQ(small.link, 1);
  const WorkThreads huge = work_threads(15, 2, 30 << 20);
  EXPECT_EQ(huge.compile, 7);
  EXPECT_EQ(huge.merge, 8);
  EXPECT_EQ(huge.dissolve, 2);
  EXPECT_EQ(huge.link, 4);
  const WorkThreads two_large = work_threads(2, 2, 2 << 20);
  EXPECT_EQ(two_large.compile, 1);
  EXPECT_EQ(two_large.merge, 1);
  EXPECT_EQ(two_large.dissolve, 2);
}

}  // namespace
}  // namespace pool
