// Reads a Standard MIDI File one chunk at a time: the header, then each track into a Track, so
// that only one track is held at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libs/slg/byte_stream.h"
#include "libs/slg/track.h"

namespace slg {

struct SmfHeader {
  int format = 1;
  int track_count = 0;
  int timebase = 480;  // ticks per quarter note
};

class SmfReader {
 public:
  explicit SmfReader(ByteSource& in) : in_(in) {}

  // False with error() set for a file that is not an SMF or has a header this tool refuses.
  bool read_header(SmfHeader* header);

  // Reads the next track chunk into `track`, stepping over chunks of other kinds. The events
  // keep the file's order; `seq` is their index.
  bool read_track(Track* track);

  // Reads the next track chunk as read_track does, with the same faults and warnings, but hands
  // each event to `take(const Event&)` in order (its `seq` the index it would have) instead of
  // keeping it: track->events stays empty and track->bytes holds the events' data. For a pass
  // that looks at each event once.
  template <typename Take>
  bool read_track_events(Track* track, Take&& take) {
    uint64_t chunk_start = 0;
    if (!read_track_chunk(track, &chunk_start)) return false;
    return track_done(parse_events(chunk_start, track, take));
  }

  // After the last track: notes whatever follows it.
  void finish();

  // "track 2, byte 1234: ..." for the first fault met.
  const std::string& error() const { return error_; }
  // Things passed over that lose nothing a player would hear (an unknown chunk, extra bytes).
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  size_t read_bytes(size_t n, std::vector<uint8_t>* out);
  bool fail(uint64_t at, const std::string& message);
  // The next track chunk's bytes into track->bytes, and where they start in the file.
  bool read_track_chunk(Track* track, uint64_t* chunk_start);
  bool track_done(bool ok);
  // The events of track->bytes, each to `take`; the end of track into `track`.
  template <typename Take>
  bool parse_events(uint64_t chunk_start, Track* track, Take& take);
  void warn_no_end(int64_t tick);
  void warn_after_end(size_t extra);
  bool fail_status(uint64_t at, const char* format, uint8_t byte);

  ByteSource& in_;
  uint64_t offset_ = 0;  // bytes taken from the start of the file
  int track_count_ = 0;
  int tracks_read_ = 0;
  bool in_track_ = false;  // errors then name the track
  std::string error_;
  std::vector<std::string> warnings_;
};

template <typename Take>
bool SmfReader::parse_events(uint64_t chunk_start, Track* track, Take& take) {
  const std::vector<uint8_t>& data = track->bytes;
  const size_t size = data.size();
  size_t pos = 0;
  uint64_t tick = 0;
  uint8_t running = 0;
  uint32_t seq = 0;
  auto read_number = [&](uint32_t* value) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      if (pos >= size) {
        return fail(chunk_start + pos, "variable-length number runs past the end of the track");
      }
      uint8_t b = data[pos++];
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) {
        *value = v;
        return true;
      }
    }
    return fail(chunk_start + pos - 1, "variable-length number longer than four bytes");
  };
  for (;;) {
    // Most events: a delta of one byte and a channel message, all of it inside the track. Any
    // other (and any fault) takes the way below.
    if (size - pos >= 4 && data[pos] < 0x80 && tick + data[pos] <= kMaxTick) {
      const bool has_status = data[pos + 1] >= 0x80;
      const uint8_t status = has_status ? data[pos + 1] : running;
      const size_t at = pos + (has_status ? 2 : 1);
      const bool two = channel_data_count(status) == 2;
      if (status >= 0x80 && status < 0xF0 && data[at] < 0x80 && (!two || data[at + 1] < 0x80)) {
        tick += data[pos];
        Event e;
        e.tick = static_cast<uint32_t>(tick);
        e.seq = seq;
        e.status = status;
        e.data1 = data[at];
        if (two) e.data2 = data[at + 1];
        running = status;
        pos = at + (two ? 2 : 1);
        take(static_cast<const Event&>(e));
        ++seq;
        continue;
      }
    }
    if (pos >= size) {
      warn_no_end(static_cast<int64_t>(tick));
      track->end_tick = static_cast<uint32_t>(tick);
      return true;
    }
    uint32_t delta = 0;
    if (!read_number(&delta)) return false;
    tick += delta;
    if (tick > kMaxTick) return fail(chunk_start + pos, "track runs past tick 2147483647");
    if (pos >= size) return fail(chunk_start + pos, "track ends after a delta time");
    Event e;
    e.tick = static_cast<uint32_t>(tick);
    e.seq = seq;
    uint64_t event_at = chunk_start + pos;
    uint8_t status = data[pos];
    if (status < 0x80) {
      if (running == 0) return fail(event_at, "running status with no status byte before it");
      status = running;
    } else {
      ++pos;
    }
    e.status = status;
    if (status < 0xF0) {
      running = status;
      int count = channel_data_count(status);
      for (int i = 0; i < count; ++i) {
        if (pos >= size) return fail(chunk_start + pos, "track ends inside a channel message");
        uint8_t b = data[pos];
        if (b >= 0x80) {
          return fail_status(chunk_start + pos, "data byte expected, found status byte 0x%02X", b);
        }
        (i == 0 ? e.data1 : e.data2) = b;
        ++pos;
      }
      take(static_cast<const Event&>(e));
      ++seq;
      continue;
    }
    if (status == kMeta) {
      if (pos >= size) return fail(chunk_start + pos, "track ends inside a meta event");
      e.data1 = data[pos++];
    } else if (status != kSysex && status != kPacket) {
      return fail_status(event_at, "status byte 0x%02X cannot stand in a track", status);
    }
    uint32_t length = 0;
    if (!read_number(&length)) return false;
    if (length > size - pos) {
      return fail(chunk_start + pos, "event data of " + std::to_string(length) +
                                         " bytes runs past the end of the track");
    }
    e.offset = static_cast<uint32_t>(pos);
    e.size = length;
    pos += length;
    if (status == kMeta && e.data1 == kMetaEndOfTrack) {
      track->end_tick = e.tick;
      track->end_offset = e.offset;
      track->end_size = e.size;
      if (pos < size) warn_after_end(size - pos);
      return true;
    }
    take(static_cast<const Event&>(e));
    ++seq;
  }
}

}  // namespace slg
