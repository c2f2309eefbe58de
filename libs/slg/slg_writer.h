// Writes SLG text from the tracks of an SMF, one track at a time (the format is described in
// docs/slg-format.md).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "libs/pool/ordered_pool.h"
#include "libs/slg/byte_stream.h"
#include "libs/slg/meter_grid.h"
#include "libs/slg/smf_reader.h"
#include "libs/slg/text_encoding.h"
#include "libs/slg/track.h"

namespace slg {

class SlgWriter {
 public:
  // Texts are written in `encoding` (text_encoding.h). `threads` above 1: the tracks after the
  // conductor of pool::kBatchedTrackEvents and more are formatted on that many threads of a pool,
  // in batches and while the next track is read; a few batches wait to be written at most.
  SlgWriter(ByteSink& out, const SmfHeader& header, TextEncoding encoding = TextEncoding::kShiftJis,
            int threads = 1);

  bool write_header();

  // Writes the block of the next track. The first track is the conductor: its time signatures
  // make the measure grid of every track, and it opens with a meter and a tempo line.
  bool write_track(Track track);
  // A track given to write_track() and written since, for its memory to serve the next one.
  void take_spare(Track* track);

  // Writes out what is still buffered or being formatted. False on a write error.
  bool finish();

 private:
  // What goes out next, in order: the lines of a batch, or text written here.
  struct Outgoing {
    std::string text;
    std::shared_ptr<Track> track;  // done with once this is written
  };
  void append_track_end(const Track& track, uint32_t end);
  bool write_side_by_side(Track track, uint32_t end);
  // Puts text ready to go in line behind the batches.
  void send(Outgoing outgoing);
  // Writes out what is ready until no more than `waiting` are left, the front one being
  // formatted.
  bool keep_at_most(size_t waiting);
  bool flush_if_full();

  ByteSink& out_;
  SmfHeader header_;
  TextEncoding encoding_;
  MeterGrid grid_;
  const int threads_;
  int tracks_written_ = 0;
  std::string buffer_;
  // What goes out before buffer_, once a track is formatted in batches (its tasks hold the track).
  std::optional<pool::OrderedPool<Outgoing>> formatting_;
  std::shared_ptr<Track> spare_;
  bool write_failed_ = false;
};

}  // namespace slg
