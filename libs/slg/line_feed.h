// The lines of an SLG text read ahead and parsed on a few threads while the SLG reader puts out
// the events of the lines before them. The parse of a track line depends on nothing but the line
// and the timebase, so it can be done ahead and side by side; all that depends on the lines
// before it (the blocks, the channel in force, the positions' ticks, the order) stays with the
// reader, which takes the lines one by one in their order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "libs/slg/byte_stream.h"
#include "libs/slg/slg_line.h"

namespace slg {

// A line of a text as the reader takes it.
struct FedLine {
  std::string_view text;     // without its line end and blanks or tabs at either end
  uint64_t number = 0;       // from 1
  uint64_t next_offset = 0;  // where the line after it begins in the source
  // The line parsed ahead as a track line without a channel in force, when that succeeded;
  // the data of its event are `data` (its event's offset counts in them).
  bool parsed = false;
  TrackLine line;
  std::string_view data;
};

class LineFeed {
 public:
  // Reads `in` from its place `offset` on, the first line there being line `first_number`;
  // `buffered` are bytes from there on already taken from `in`. Track lines are parsed at
  // `timebase`, their texts in `encoding`, on `threads` threads.
  LineFeed(ByteSource& in, uint64_t offset, uint64_t first_number, std::string buffered,
           int timebase, TextEncoding encoding, int threads);
  ~LineFeed();
  LineFeed(const LineFeed&) = delete;
  LineFeed& operator=(const LineFeed&) = delete;

  // The next line, valid until the next call; false at the end of the text (a line holding only
  // Ctrl-Z ends it too) or on a fault, which error() then tells, as LineReader words it.
  bool next(const FedLine** line);

  const std::string& error() const { return error_; }
  // The number of the line last taken (or of the Ctrl-Z line that ended the text).
  uint64_t line_number() const { return line_number_; }

  // Reads again from `offset`, whose line is `line_number` + 1. False when the source cannot go
  // back.
  bool restart(uint64_t offset, uint64_t line_number);

 private:
  struct Chunk;
  struct Packed;
  // Where the reading stands: the part of a line taken already, and the place after it.
  struct Reading {
    std::string carried;
    uint64_t offset;
    uint64_t number;
  };
  void start(std::string buffered);
  void stop();
  // A chunk taken before, emptied, or a new one.
  std::shared_ptr<Chunk> spare_chunk();
  // The next block of whole lines (null when stopped).
  std::shared_ptr<Chunk> read_chunk(Reading& reading);
  void parse_chunks();
  void parse(Chunk& chunk) const;

  ByteSource& in_;
  const int timebase_;
  const TextEncoding encoding_;
  const int threads_;
  uint64_t offset_;
  uint64_t first_number_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Chunk>> chunks_;  // in their order; the front is being taken
  std::vector<std::shared_ptr<Chunk>> spares_;
  std::atomic<bool> stopping_ = false;
  std::vector<std::thread> parsers_;
  Reading reading_;           // by one thread at a time: the one with reading_now_ set
  bool reading_now_ = false;  // a thread reads the next block
  bool read_all_ = false;     // the last block is read

  std::shared_ptr<Chunk> current_;
  size_t next_line_ = 0;
  FedLine fed_;  // the line last given
  bool ended_ = false;
  uint64_t line_number_ = 0;
  std::string error_;
};

}  // namespace slg
