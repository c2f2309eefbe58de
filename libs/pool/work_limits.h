// The one home of how much runs side by side: the processors this process may use, the threads
// each part spreads its work over, and the sizes from which a part is worth its threads. Each
// figure stands here because a paired benchmark on 2 cores and on all of them chose it
// (docs/threads.md); a part that runs side by side takes its figures from here, nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pool {

// How many processors this process may run on: those of its affinity mask (as `taskset` sets
// it), not all the machine has. At least 1.
int usable_processors();

// slgc's conversion of one file: the threads besides its own, where the processors leave some to
// spare (none on 2).
int tool_threads(int processors);

// What the conversions and the merge of quon-merge spread over, besides their own threads.
struct WorkThreads {
  int compile = 1;   // each compile of an SMF
  int merge = 1;     // the merger
  int dissolve = 1;  // the files dissolved side by side
  int link = 1;      // the pieces read ahead of the linker
};
// For a run of `files` inputs of `input_bytes` in all on `processors` processors.
WorkThreads work_threads(int processors, size_t files, uint64_t input_bytes);

// The merger keeps pace with linking on its own where the pieces are small (linking spends its
// time on opening them); it needs helpers for files of this size and more, where linking only
// copies lines.
inline constexpr uint64_t kLargeFile = 128 << 10;
// Inputs of this many bytes in all and more are huge: their texts run to hundreds of megabytes.
inline constexpr uint64_t kHugeInputs = 24 << 20;

// slg's writer formats a track of this many events and more in batches side by side, on the
// threads it is given; a smaller one costs more in handing over than it saves. (quon-merge gives
// it threads only where processors are to spare: its compiles of inputs up to 8 MB gained nothing
// by them, slgc alone on an idle machine gains already at 1 MB.)
inline constexpr size_t kBatchedTrackEvents = 32 << 10;
// A batch of such a track: smaller ones cost more in fresh memory than they save.
inline constexpr size_t kBatchEvents = 128 << 10;

// SLG text compiled block by block side by side (slg's BlockLimits): the text of a block held for
// a thread at most (a larger one is compiled as it is read), the text of all blocks in flight, and
// a block compiled at once where none waits before it.
inline constexpr size_t kHeldBlock = 64 << 20;
inline constexpr size_t kHeldText = 256 << 20;
inline constexpr size_t kSmallBlock = 256 << 10;

// Dissolving splits the track blocks of a text of this size and more over threads, this many for
// one file at most (beyond them the disk is the limit).
inline constexpr int64_t kSplitBlocksFrom = int64_t{4} << 20;
inline constexpr int kSplitThreadsMost = 8;
// What the pieces read ahead of the linker may hold at a time.
inline constexpr uint64_t kPiecesAheadBudget = uint64_t{64} << 20;

}  // namespace pool
