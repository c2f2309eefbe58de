// Reads SLG text (single-file or arrange form) one track block at a time into Tracks ready to be
// written as SMF chunks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_stream.h"
#include "line_reader.h"
#include "meter_grid.h"
#include "smf_reader.h"
#include "text_encoding.h"
#include "track.h"

namespace slg {

class SlgReader {
 public:
  // Texts are read in `encoding` (text_encoding.h).
  explicit SlgReader(ByteSource& in, TextEncoding encoding = TextEncoding::kShiftJis)
      : lines_(in), encoding_(encoding) {}

  // Reads the header block ("@MThd" ... "@END") with its format and timebase.
  bool read_header(SmfHeader* header);

  // Reads the next track block into `track`, its events in playing order. The first block is the
  // conductor: its @BEAT lines make the measure grid of every block. False at the end of the text
  // (error() empty) or on a fault.
  bool read_track(Track* track);

  // The line of an event of the block last read.
  uint64_t line_of(const Event& event) const;
  // The line of the end of track of the block last read (its @EOT, else its @END).
  uint64_t end_line() const { return end_line_; }

  // "line 12: ..." for the first fault met.
  const std::string& error() const { return error_; }

 private:
  // A line of the first block whose tick waits for the whole grid.
  struct Pending {
    uint32_t event;  // index in Track::events
    uint32_t length;
    Position position;
    bool moves_grid;
    bool note;
    uint8_t numerator;
    uint8_t denominator_power;
    uint64_t line;
  };

  bool fail(uint64_t line, const std::string& message);
  bool next_line(std::string_view* line);
  bool resolve(const Position& position, uint64_t line, uint32_t* tick);
  bool resolve_first_block(Track* track);
  bool finish_block(Track* track);

  LineReader lines_;
  TextEncoding encoding_;
  SmfHeader header_;
  MeterGrid grid_{480};
  int blocks_read_ = 0;
  int64_t last_number_ = 0;
  std::vector<Pending> pending_;
  std::vector<uint64_t> lines_of_events_;  // line of each event of the block, for messages
  std::vector<uint64_t> sounding_;         // scratch of put_in_playing_order, kept for its memory
  std::vector<Event> ordered_;
  uint64_t end_line_ = 0;
  std::string error_;
};

}  // namespace slg
