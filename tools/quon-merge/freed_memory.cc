#include "freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quon {

namespace {

// Measured: 2 MB and 10 MB of inputs ran in 0.94x and 0.86x the time, with peaks of 50 and 150
// MiB instead of 35 and 115; 22 MB ran in the same time with 280 MiB instead of 200, and 30 MB
// with 395 instead of 273. Again, paired on 2 cores: without it 50 x 200 KB and 500 x 5 KB of
// SMFs merged through their texts took 1.08-1.10x the time and 1.13-1.14x the CPU.
constexpr uint64_t kKeptUpTo = 12 << 20;

}  // namespace

void keep_freed_memory(uint64_t input_bytes) {
  if (input_bytes >= kKeptUpTo) return;
#if defined(__GLIBC__)
  // Blocks up to the largest that a thread's heap takes come from the heaps, not from mappings
  // of their own, and the heaps are not cut back while less than this stands free at their top.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

}  // namespace quon
