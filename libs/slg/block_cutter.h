// Cuts an SLG text, as it is read, into blocks that readers can take one by one or side by side:
// the first holds the header and the first track block (the conductor), each next one the lines
// after the block before it (blank lines, comments) and its own @MTrk ... @END lines. A block also
// ends where the text ends (its end, a Ctrl-Z line, a read fault) and at a line no reader reads
// past (outside a block a line that begins none, inside one an @MTrk line, a line too long); the
// text ends there. Only where blocks begin and end is decided here: what the lines mean is the
// reader's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "libs/slg/byte_stream.h"

namespace slg {

class BlockCutter : public ByteSource {
 public:
  explicit BlockCutter(ByteSource& in);

  // The bytes of the current block; 0 at its end.
  size_t read(void* destination, size_t n) override;
  // The text ended in this block because its source failed.
  bool failed() const override { return failed_; }
  bool can_seek() const override { return in_.can_seek(); }
  // Only back to where the block's lines begin, after its @MTrk line (a conductor is read again
  // from there).
  bool seek(uint64_t offset) override;

  // Appends the rest of the block to `text` while `text` stays within `limit` bytes. False when
  // the block goes on beyond that (what is appended is then read already).
  bool read_block(std::string& text, size_t limit);
  // Goes on to the next block once this one is read to its end; false when the text ends in it.
  bool next_block();

  // Of the current block: the number of the line before its first, and the number on its @MTrk
  // line as the reader takes it (-1 for none, or before that line is read).
  uint64_t lines_before() const { return lines_before_; }
  int64_t block_number() const { return block_number_; }

 private:
  enum class Place { kBeforeHeader, kHeader, kBetweenBlocks, kInBlock };
  // Bytes of the block ready to be handed out; false at its end.
  bool ready();
  // Takes the whole lines in the buffer into the block, up to its end.
  void take_lines();
  // Inside a block: takes the lines before the next one that may end it.
  void pass_event_lines();
  // One line (without its line feed) ending at `after` in the buffer.
  void take_line(const char* start, size_t length, size_t after);
  void end_text();
  // Reads more of the source once everything taken is handed out.
  void refill();

  ByteSource& in_;
  std::unique_ptr<char[]> buffer_;
  uint64_t base_ = 0;   // where buffer_[0] lies in the source
  size_t given_ = 0;    // the bytes handed out end here
  size_t scanned_ = 0;  // the lines taken into the block end here
  size_t end_ = 0;
  bool source_ended_ = false;
  bool failed_ = false;

  Place place_ = Place::kBeforeHeader;
  bool block_ended_ = false;
  bool text_ended_ = false;
  uint64_t lines_ = 0;  // taken so far, in the whole text
  uint64_t lines_before_ = 0;
  int64_t block_number_ = -1;
  bool in_body_ = false;  // its @MTrk line is taken: its lines start at body_offset_
  uint64_t body_offset_ = 0;
  uint64_t body_lines_ = 0;  // the number of its @MTrk line
};

}  // namespace slg
