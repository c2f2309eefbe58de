// Reads SLG text (single-file or arrange form) one track block at a time, putting the events of
// each block out in playing order as soon as each is known.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libs/slg/byte_stream.h"
#include "libs/slg/line_reader.h"
#include "libs/slg/meter_grid.h"
#include "libs/slg/slg_line.h"
#include "libs/slg/smf_reader.h"
#include "libs/slg/text_encoding.h"
#include "libs/slg/track.h"
#include "libs/slg/track_output.h"

namespace slg {

// What a reader carries from one block to the next: with it, a reader of the rest of a text reads
// that rest as the reader of the whole text would.
struct BlockContext {
  SmfHeader header;  // its track_count: the blocks read before
  MeterGrid grid{480};
  int64_t last_number = 0;   // on the @MTrk line of the block before
  uint64_t line_number = 0;  // of the last line before the rest
};

class SlgReader {
 public:
  // Texts are read in `encoding` (text_encoding.h).
  explicit SlgReader(ByteSource& in, TextEncoding encoding = TextEncoding::kShiftJis);
  // Reads the rest of a text, which follows the blocks that `context` tells of (at least the
  // conductor): read_track() at once, no header.
  SlgReader(ByteSource& in, const BlockContext& context,
            TextEncoding encoding = TextEncoding::kShiftJis);
  ~SlgReader();
  SlgReader(const SlgReader&) = delete;
  SlgReader& operator=(const SlgReader&) = delete;

  // Reads the header block ("@MThd" ... "@END") with its format and timebase.
  bool read_header(SmfHeader* header);

  // Reads the next track block into `out`, its events in playing order. The lines of a block
  // normally come in time order: each event goes out once no event can come before it any more,
  // and only the notes still sounding are held. A block whose lines turn out not to be in order
  // is taken back from `out`, put in order and given again. The first block is the conductor:
  // its @BEAT lines make the measure grid of every block; should it not come in order, it is
  // read again from the source and held to its end (and held from the start where the source
  // cannot go back). False at the end of the text (error() empty) or on a fault.
  bool read_track(TrackOutput& out);
  // The same into a Track.
  bool read_track(Track* track);

  // The header and the grid of the blocks read so far (the rest of the context is the text's).
  const SmfHeader& header() const { return header_; }
  const MeterGrid& grid() const { return grid_; }

  // "line 12: ..." for the first fault met.
  const std::string& error() const { return error_; }
  // The fault was the output's: it could not be written.
  bool output_failed() const { return output_failed_; }

 private:
  // A line of the first block whose tick waits for the whole grid.
  struct Pending {
    uint32_t event;  // index in held_
    uint32_t length;
    Position position;
    bool moves_grid;
    bool note;
    uint8_t numerator;
    uint8_t denominator_power;
    uint64_t line;
  };
  // An event with the line it was read from.
  struct Held {
    Event event;
    uint64_t line;
  };
  // The off of a NOTE line, waiting for the events before it.
  struct Sounding {
    uint64_t key;
    Event off;
    uint64_t line;
  };
  bool fail(uint64_t line, const std::string& message);
  bool fail_output();
  bool fail_too_large();
  bool next_line(std::string_view* line);
  bool resolve(const Position& position, uint64_t line, uint32_t* tick);
  bool resolve_first_block();

  void start_block(bool streaming);
  // Forgets what emit() kept in force: the block is put out from its start.
  void start_emitting();
  // Puts out the next event in playing order. An end of track is only noted (the latest one ends
  // the track), and a default meter or tempo that changes nothing is passed over.
  PutResult emit(const Event& event, const uint8_t* data, uint64_t line, TrackOutput& out);
  // The fault of an event put out, worded as of `line`; false when the block cannot go on.
  bool worded(PutResult result, uint64_t line);
  // emit(), with a fault worded; false when the block cannot go on.
  bool emit_worded(const Event& event, const uint8_t* data, uint64_t line, TrackOutput& out);
  // While the block streams: puts out the event waiting for continuation lines and the offs that
  // come before `key`. A gap too long for a delta time holds the rest of the block, so that its
  // fault is told at the end, after any fault of the lines still to come.
  bool stream_until(uint64_t key, TrackOutput& out);
  // Adds the off of a NOTE line to those sounding, in its place.
  void sound(const Event& off, uint64_t line);
  // Holds everything not yet put out, from here to the end of the block; the conductor is read
  // again from its start and held instead. True: the block goes on.
  bool hold_the_rest();
  // Takes back what went out of the conductor and reads it again from its first line, held.
  bool read_conductor_again(TrackOutput& out);
  bool finish_block(uint64_t end_line, TrackOutput& out);
  // The events held, in playing order, after those put out already.
  bool put_held_in_order(TrackOutput& out);
  // For lines out of time order: everything taken back from the output and put out again in
  // order with the events held.
  bool put_again_in_order(TrackOutput& out);

  LineReader lines_;
  TextEncoding encoding_;
  uint64_t line_number_ = 0;  // of the line just read
  uint64_t next_offset_ = 0;  // where the line after it begins
  TrackLine parsed_;
  SmfHeader header_;
  MeterGrid grid_{480};
  int blocks_read_ = 0;
  int64_t last_number_ = 0;
  std::string error_;
  bool output_failed_ = false;

  // The block being read.
  uint64_t block_line_ = 0;    // its @MTrk line
  uint64_t block_offset_ = 0;  // where its first line begins in the source
  bool streaming_ = false;     // its events go out as they come
  bool redo_ = false;          // the conductor is to be read again and held
  bool out_of_order_ = false;  // a line came before the one above it in time
  uint32_t last_line_tick_ = 0;
  uint64_t events_read_ = 0;  // gives each event its place (seq) among those of its tick
  std::vector<Pending> pending_;
  std::vector<Held> held_;  // the events held, their data in held_bytes_
  std::vector<uint8_t> held_bytes_;
  // The offs still to go, earliest first from sounding_head_ on.
  std::vector<Sounding> sounding_;
  size_t sounding_head_ = 0;
  bool waiting_ = false;  // `waiting` may still take continuation lines
  Held waiting_event_;
  std::vector<uint8_t> waiting_bytes_;
  std::vector<uint8_t> line_bytes_;
  // What emit() keeps in force, and the latest end of track with the count of events put out
  // before it (its place, should the block be put in order again).
  uint8_t meter_[4];
  uint8_t tempo_[3];
  bool meter_known_ = true;
  bool tempo_known_ = true;
  uint64_t put_count_ = 0;
  bool has_end_ = false;
  Held end_;
  uint64_t end_position_ = 0;
  std::vector<uint8_t> end_bytes_;
};

}  // namespace slg
