#include "smf_writer.h"

namespace slg {
namespace {

void append_big_endian(uint32_t value, int n, std::vector<uint8_t>* out) {
  for (int i = n - 1; i >= 0; --i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void append_number(uint32_t value, std::vector<uint8_t>* out) {
  uint8_t bytes[4];
  int n = 0;
  do {
    bytes[n++] = value & 0x7F;
    value >>= 7;
  } while (value > 0);
  while (n > 1) out->push_back(bytes[--n] | 0x80);
  out->push_back(bytes[0]);
}

}  // namespace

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
  uint32_t tick = 0;
  uint8_t running = 0;
  for (size_t i = 0; i < track.events.size(); ++i) {
    const Event& e = track.events[i];
    if (e.tick - tick > kMaxDelta) {
      *bad_event = i;
      return false;
    }
    append_number(e.tick - tick, out);
    tick = e.tick;
    if (e.status < 0xF0) {
      if (e.status != running) out->push_back(e.status);
      running = e.status;
      out->push_back(e.data1);
      if (channel_data_count(e.status) == 2) out->push_back(e.data2);
      continue;
    }
    running = 0;  // sysex and meta events end running status
    out->push_back(e.status);
    if (e.status == kMeta) out->push_back(e.data1);
    append_number(e.size, out);
    out->insert(out->end(), track.bytes.begin() + e.offset,
                track.bytes.begin() + e.offset + e.size);
  }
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
  uint32_t length = static_cast<uint32_t>(out->size() - chunk_start - 8);
  for (int i = 0; i < 4; ++i)
    (*out)[chunk_start + 4 + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
  return true;
}

}  // namespace slg
