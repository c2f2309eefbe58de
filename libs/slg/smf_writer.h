// Writes a Standard MIDI File as it goes: the header, then each track event by event, so that no
// track is held whole; the chunk lengths and the track count are filled in once known.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "libs/slg/byte_stream.h"
#include "libs/slg/track.h"
#include "libs/slg/track_output.h"

namespace slg {

// Where the track count lies in the header, for writing it once all tracks are out.
inline constexpr int kTrackCountOffset = 10;

// Appends a variable-length number (up to five bytes for the whole 32-bit range).
void append_number(uint32_t value, std::vector<uint8_t>* out);

// A whole file in memory, for callers that build one: the header chunk, and the MTrk chunk of
// a track whose events are in playing order, written as SmfWriter writes them. False when two
// events lie more than kMaxDelta ticks apart; *bad_event is then the index of the later one
// (events.size() for the end of track), or SIZE_MAX when the chunk would pass 4 GiB.
void append_header_chunk(int format, int track_count, int timebase, std::vector<uint8_t>* out);
bool append_track_chunk(const Track& track, std::vector<uint8_t>* out, size_t* bad_event);

class SmfWriter final : public TrackOutput {
 public:
  explicit SmfWriter(ByteSink& out);
  // With a buffer of `buffer_size` bytes instead of the default: smaller where the sink is
  // memory, which takes small writes as cheaply as large ones. The buffer starts small and grows
  // to that size before anything goes to the sink, so that a small file costs no large buffer
  // and is handed over whole, as before.
  SmfWriter(ByteSink& out, size_t buffer_size);

  // The header chunk, with a track count that finish() fills in.
  bool write_header(int format, int timebase);

  // One MTrk chunk: running status for channel messages, the end of track at the later of its
  // tick and the last event.
  bool begin() override;
  PutResult put(const Event& event, const uint8_t* data) override {
    // Most events of a track: a channel message a short delta after the one before, written
    // here without a call.
    const uint32_t delta = event.tick - tick_;
    if (event.status >= 0xF0 || delta >= 0x4000 || used_ + 5 > capacity_) {
      return put_any(event, data);
    }
    uint8_t* p = buffer_.get() + used_;
    if (delta >= 0x80) *p++ = static_cast<uint8_t>(0x80 | delta >> 7);
    *p++ = static_cast<uint8_t>(delta & 0x7F);
    tick_ = event.tick;
    if (event.status != running_) *p++ = event.status;
    running_ = event.status;
    *p++ = event.data1;
    if (channel_data_count(event.status) == 2) *p++ = event.data2;
    used_ = static_cast<size_t>(p - buffer_.get());
    return PutResult::kDone;
  }
  PutResult take_back(Track* events) override;
  PutResult end(uint32_t tick, const uint8_t* data, uint32_t size) override;

  // A whole MTrk chunk that another writer made, as the next track (for tracks compiled apart).
  // False on a write error.
  bool put_chunk(const uint8_t* data, size_t size);

  // Writes out what is still buffered and fills in the track count. False on a write error.
  bool finish(int track_count);
  // Writes out what is still buffered.
  bool flush();

 private:
  PutResult put_any(const Event& event, const uint8_t* data);
  // Bytes too many for the buffer: what is buffered goes out, then they go straight to the sink.
  bool write_through(const void* data, size_t size);
  uint64_t position() const { return written_ + used_; }
  // At least `n` free bytes at the end of the buffer, once what it holds is written out if need
  // be; null when that write failed.
  uint8_t* room(size_t n);
  // A buffer that holds at least `n` bytes, up to its full size, with what it held.
  void grow(size_t n);
  void patch_big_endian(uint64_t offset, uint32_t value, int n);

  ByteSink& out_;
  std::unique_ptr<uint8_t[]> buffer_;  // not cleared: every byte is written before it is used
  size_t full_size_ = 0;  // of the buffer once grown; long data beyond a quarter of it bypass it
  size_t capacity_ = 0;
  size_t used_ = 0;
  uint64_t written_ = 0;      // bytes handed to the sink
  uint64_t chunk_start_ = 0;  // where the "MTrk" of the track being written lies
  uint32_t tick_ = 0;         // of the last event written
  uint8_t running_ = 0;
  bool failed_ = false;
};

}  // namespace slg
