// Large blocks of lines placed at the end of a text being written and copied into the file on a
// few threads through a mapping. A file takes writes one at a time, and where pages are costly
// to touch the first time (a virtual machine's memory handed back to its host), one thread
// filling a long text is slower than several filling its parts side by side.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/dos_text_checked.h"

namespace quon {

class DosPlacedBlocks {
 public:
  // Blocks go after what `writer` wrote to `file`; `recycle` gets each block's memory back once
  // it is copied in, on any of the threads, several at once.
  DosPlacedBlocks(DosLineWriter& writer, DosTextFile& file, int threads,
                  std::function<void(std::string)> recycle);
  ~DosPlacedBlocks();  // waits for the copies
  DosPlacedBlocks(const DosPlacedBlocks&) = delete;
  DosPlacedBlocks& operator=(const DosPlacedBlocks&) = delete;

  // The bytes from the start of the file that are whole now: written and copied in. Lines put
  // to the writer count once it has handed them to the file.
  uint64_t whole_bytes();
  // Places `lines` (each ended with CR LF) after what the writer wrote. Where the file cannot be
  // made longer in place, they are written as the writer writes.
  void place(std::string lines);
  // Waits for every copy; false when one could not be done.
  bool finish();

 private:
  struct Copy {
    std::string lines;
    uint64_t offset;
  };
  void work();
  bool copy_in(const Copy& copy) const;

  DosLineWriter& writer_;
  DosTextFile& file_;
  const std::function<void(std::string)> recycle_;
  uint64_t end_ = 0;  // where the next block goes, once the writer's lines are handed over
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Copy> waiting_;
  std::vector<uint64_t> copying_;  // the offsets of the blocks being copied
  bool stopping_ = false;
  bool failed_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace quon
