// Writes SLG text from the tracks of an SMF, one track at a time (the format is described in
// docs/slg-format.md).
#pragma once

#include <string>

#include "byte_stream.h"
#include "meter_grid.h"
#include "smf_reader.h"
#include "text_encoding.h"
#include "track.h"

namespace slg {

class SlgWriter {
 public:
  // Texts are written in `encoding` (text_encoding.h).
  SlgWriter(ByteSink& out, const SmfHeader& header,
            TextEncoding encoding = TextEncoding::kShiftJis);

  bool write_header();

  // Writes the block of the next track. The first track is the conductor: its time signatures
  // make the measure grid of every track, and it opens with a meter and a tempo line.
  bool write_track(const Track& track);

  // Writes out what is still buffered. False on a write error.
  bool finish();

 private:
  char* put_position(const Position& position, char* p);
  void append_position(const Position& position);
  void append_line_end();
  void append_hex(const uint8_t* data, size_t n);
  void append_text(const uint8_t* data, size_t n);
  char* put_channel_event(const Track& track, size_t index, uint32_t partner, char* p);
  void append_meta_event(const Track& track, const Event& event);
  bool flush_if_full();

  ByteSink& out_;
  SmfHeader header_;
  TextEncoding encoding_;
  MeterGrid grid_;
  int tracks_written_ = 0;
  std::string buffer_;
  bool write_failed_ = false;
};

}  // namespace slg
