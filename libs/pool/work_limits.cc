#include "libs/pool/work_limits.h"

#include <sched.h>

#include <algorithm>

namespace pool {

int usable_processors() {
  cpu_set_t usable;
  if (sched_getaffinity(0, sizeof usable, &usable) != 0) return 1;
  const int count = CPU_COUNT(&usable);
  return count > 0 ? count : 1;
}

int tool_threads(int processors) {
  return std::clamp(processors - 1, 1, 3);
}

WorkThreads work_threads(int processors, size_t files, uint64_t input_bytes) {
  WorkThreads threads;
  const int count = static_cast<int>(std::clamp<size_t>(files, 1, static_cast<size_t>(processors)));
  // Only texts of many megabytes pay for more threads than a few: for smaller ones the memory
  // they fill and the threads they start cost more than they save.
  const bool huge = input_bytes >= kHugeInputs;
  const bool large = huge || input_bytes / std::max<size_t>(files, 1) >= kLargeFile;
  // Where there are fewer files than processors, each compile spreads over the ones to spare.
  threads.compile = std::clamp(processors / count, 1, huge ? 8 : 4);
  // The merger compiles the blocks of a large text side by side.
  threads.merge = large ? std::clamp(processors - 1, 1, huge ? 8 : 6) : 1;
  // Small files are dissolved sooner than threads are started for them, and side by side they
  // only contend for the directory; beyond a few, large ones wait for the disk.
  threads.dissolve = large ? std::min(count, 8) : 1;
  // Large pieces are read ahead while the linker writes those before them.
  threads.link = large ? std::clamp(processors / 3, 1, 4) : 1;
  return threads;
}

}  // namespace pool
