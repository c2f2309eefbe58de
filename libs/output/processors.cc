/*
 * Counts the calling thread's affinity mask, with 1 when it cannot be read.
 */
#include "libs/output/processors.h"

#include <sched.h>

namespace tool_output {

int usable_processors() {
  cpu_set_t usable;
  if (sched_getaffinity(0, sizeof usable, &usable) != 0) return 1;
  const int count = CPU_COUNT(&usable);
  return count > 0 ? count : 1;
}

}  // namespace tool_output
