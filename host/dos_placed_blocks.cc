/*
 * The calling thread reserves a block's room at the end of the text, moves the stream past it and
 * queues the block with its offset, and worker threads fill the room in later. Lines and blocks
 * can so be written behind one whose bytes are still missing. The mutex guards the queue, the
 * offsets in progress and the flags, while the writer is used by the calling thread alone.
 */
#include "host/dos_placed_blocks.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quon {

namespace {

// Smaller blocks are written as lines are: a mapping of their own costs more than it saves.
constexpr size_t kSmallestPlaced = size_t{1} << 20;

}  // namespace

DosPlacedBlocks::DosPlacedBlocks(DosLineWriter& writer, DosTextFile& file, int threads,
                                 std::function<void(std::string)> recycle)
    : writer_(writer), file_(file), recycle_(std::move(recycle)) {
  // With no threads the list stays empty, and place() sends every block through the writer.
  for (int t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
}

DosPlacedBlocks::~DosPlacedBlocks() {
  finish();
}

// The smallest offset still waiting or being copied bounds the result: with the stream at 5000000
// and blocks open at 1000000 and 3000000 it is 1000000. Without a file, or when flushing fails, it
// is 0.
uint64_t DosPlacedBlocks::whole_bytes() {
  writer_.flush();
  uint64_t handed = 0;
  if (file_.file != nullptr && std::fflush(file_.file) == 0) {
    const off_t at = ftello(file_.file);
    if (at > 0) handed = static_cast<uint64_t>(at);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t whole = handed;
  for (const Copy& copy : waiting_) whole = std::min(whole, copy.offset);
  for (uint64_t offset : copying_) whole = std::min(whole, offset);
  return whole;
}

void DosPlacedBlocks::place(std::string lines) {
  writer_.flush();
  std::FILE* file = file_.file;
  off_t at = -1;
  if (lines.size() >= kSmallestPlaced && !workers_.empty() && file != nullptr &&
      std::fflush(file) == 0) {
    at = ftello(file);
  }
  // The room is taken on the disk first: a full disk is told as a failed write, not found
  // while the pages are filled.
  const off_t size = static_cast<off_t>(lines.size());
  // Touching a mapped page beyond the file's end would raise SIGBUS, so the file has its full
  // length before a worker sees the block.
  if (at < 0 || fallocate(fileno(file), 0, at, size) != 0 || fseeko(file, at + size, SEEK_SET)) {
    writer_.put_formed(lines);
    if (recycle_) recycle_(std::move(lines));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back({std::move(lines), static_cast<uint64_t>(at)});
  }
  changed_.notify_one();
}

bool DosPlacedBlocks::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  workers_.clear();
  return !failed_;
}

void DosPlacedBlocks::work() {
  for (;;) {
    Copy copy;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      // Empty here means stopping: blocks queued before finish() are still copied.
      if (waiting_.empty()) return;
      copy = std::move(waiting_.front());
      waiting_.pop_front();
      // Moved between the lists under one lock, so whole_bytes() finds the offset in one of them.
      copying_.push_back(copy.offset);
    }
    const bool done = copy_in(copy);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      copying_.erase(std::find(copying_.begin(), copying_.end(), copy.offset));
      if (!done) failed_ = true;
    }
    if (recycle_) recycle_(std::move(copy.lines));
  }
}

bool DosPlacedBlocks::copy_in(const Copy& copy) const {
  const int fd = fileno(file_.file);
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // A mapping must start on a page boundary: with pages of 4096, offset 10000 maps from 8192 and
  // the lines start 1808 bytes in.
  const uint64_t from = copy.offset / page * page;
  const size_t before = static_cast<size_t>(copy.offset - from);
  const size_t length = before + copy.lines.size();
  void* map =
      mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(from));
  if (map != MAP_FAILED) {
    std::memcpy(static_cast<char*>(map) + before, copy.lines.data(), copy.lines.size());
    munmap(map, length);
    return true;
  }
  // No mapping: the block is written in its place instead.
  size_t written = 0;
  // pwrite may take only part of the block, and it leaves the file position that the stream uses
  // alone.
  while (written < copy.lines.size()) {
    const ssize_t got = pwrite(fd, copy.lines.data() + written, copy.lines.size() - written,
                               static_cast<off_t>(copy.offset + written));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    written += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace quon
