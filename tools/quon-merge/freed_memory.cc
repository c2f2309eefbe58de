#include "freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "work_threads.h"

namespace quon {

void keep_freed_memory(uint64_t input_bytes) {
  if (input_bytes >= kHugeInputs) return;
#if defined(__GLIBC__)
  // Blocks up to the largest that a thread's heap takes come from the heaps, not from mappings
  // of their own, and the heaps are not cut back while less than this stands free at their top.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

}  // namespace quon
