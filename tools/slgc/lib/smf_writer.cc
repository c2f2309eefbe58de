/*
 * Serializes a header or one track into SMF bytes at the end of a caller's vector, keeping no
 * state between calls. Both kinds of chunk take their fixed-width fields from one big-endian
 * helper, while delta times and data lengths go through put_number. A track's length is known only
 * after its events and end of track are out, so it starts as zero and is patched last.
 */
#include "smf_writer.h"

#include <cstring>

namespace slg {
namespace {

// Only the low n bytes of `value` are kept: 480 with n = 2 gives 01 E0.
void append_big_endian(uint32_t value, int n, std::vector<uint8_t>* out) {
  for (int i = n - 1; i >= 0; --i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A variable-length number at `p`, which has room for five bytes; returns the end.
uint8_t* put_number(uint32_t value, uint8_t* p) {
  if (value < 0x80) {  // most delta times and lengths
    *p = static_cast<uint8_t>(value);
    return p + 1;
  }
  uint8_t bytes[5];
  int n = 0;
  // Groups of seven bits come out lowest first and are then written in reverse, with the top bit
  // set on all but the last: 200 gives 48 and 1, written as 81 48.
  do {
    bytes[n++] = value & 0x7F;
    value >>= 7;
  } while (value > 0);
  while (n > 1) *p++ = bytes[--n] | 0x80;
  *p++ = bytes[0];
  return p;
}

}  // namespace

void append_number(uint32_t value, std::vector<uint8_t>* out) {
  uint8_t bytes[5];
  out->insert(out->end(), bytes, put_number(value, bytes));
}

void append_header_chunk(int format, int track_count, int timebase, std::vector<uint8_t>* out) {
  append_big_endian(0x4D546864, 4, out);  // "MThd"
  append_big_endian(6, 4, out);
  append_big_endian(static_cast<uint32_t>(format), 2, out);
  append_big_endian(static_cast<uint32_t>(track_count), 2, out);
  append_big_endian(static_cast<uint32_t>(timebase), 2, out);
}

bool append_track_chunk(const Track& track, std::vector<uint8_t>* out, size_t* bad_event) {
  size_t chunk_start = out->size();
  append_big_endian(0x4D54726B, 4, out);  // "MTrk"
  append_big_endian(0, 4, out);           // length, filled in below
  // The events are written through a pointer into room made beforehand (the most bytes each can
  // take), not byte by byte through push_back.
  size_t room = 0;
  // A delta within kMaxDelta takes four bytes. A channel message adds a status and two data bytes;
  // other events add status, type, a length of up to five bytes and their data.
  for (const Event& e : track.events) room += e.status < 0xF0 ? 4 + 3 : 4 + 2 + 5 + e.size;
  size_t start = out->size();
  out->resize(start + room);
  uint8_t* p = out->data() + start;
  uint32_t tick = 0;
  uint8_t running = 0;
  for (size_t i = 0; i < track.events.size(); ++i) {
    const Event& e = track.events[i];
    // Tested before put_number, since `room` allows only four bytes for a delta. On failure `out`
    // keeps the chunk's start and the events already written.
    if (e.tick - tick > kMaxDelta) {
      out->resize(p - out->data());
      *bad_event = i;
      return false;
    }
    p = put_number(e.tick - tick, p);
    tick = e.tick;
    if (e.status < 0xF0) {
      if (e.status != running) *p++ = e.status;
      running = e.status;
      *p++ = e.data1;
      if (channel_data_count(e.status) == 2) *p++ = e.data2;
      continue;
    }
    // Zero equals no channel status, so the next channel message writes its status byte again.
    running = 0;  // sysex and meta events end running status
    *p++ = e.status;
    if (e.status == kMeta) *p++ = e.data1;
    p = put_number(e.size, p);
    if (e.size > 0) memcpy(p, track.bytes.data() + e.offset, e.size);
    p += e.size;
  }
  // Drops the unused room, so that the end of track follows the last event directly.
  out->resize(p - out->data());
  uint32_t end = track.end_tick > tick ? track.end_tick : tick;
  if (end - tick > kMaxDelta) {
    *bad_event = track.events.size();
    return false;
  }
  append_number(end - tick, out);
  out->push_back(kMeta);
  out->push_back(kMetaEndOfTrack);
  append_number(track.end_size, out);
  out->insert(out->end(), track.bytes.begin() + track.end_offset,
              track.bytes.begin() + track.end_offset + track.end_size);
  if (out->size() - chunk_start - 8 > 0xFFFFFFFF) {
    *bad_event = static_cast<size_t>(-1);
    return false;
  }
  // The length leaves out the eight bytes of chunk name and length field.
  uint32_t length = static_cast<uint32_t>(out->size() - chunk_start - 8);
  for (int i = 0; i < 4; ++i)
    (*out)[chunk_start + 4 + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
  return true;
}

}  // namespace slg
