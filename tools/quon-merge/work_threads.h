// How many threads the conversions done here spread their work over besides their own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quon {

struct WorkThreads {
  int compile = 1;   // each compile of an SMF
  int merge = 1;     // the merger
  int dissolve = 1;  // the files dissolved side by side
  int link = 1;      // the pieces read ahead of the linker
};

// For a run of `files` inputs of `input_bytes` in all on `processors` processors.
WorkThreads work_threads(int processors, size_t files, uint64_t input_bytes);

}  // namespace quon
