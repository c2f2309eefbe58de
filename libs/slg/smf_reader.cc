#include "libs/slg/smf_reader.h"

#include <algorithm>
#include <cstdio>

namespace slg {
namespace {

uint32_t big_endian(const uint8_t* p, int n) {
  uint32_t value = 0;
  for (int i = 0; i < n; ++i) value = (value << 8) | p[i];
  return value;
}

std::string chunk_type_text(const uint8_t* p) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    if (p[i] >= 0x20 && p[i] < 0x7F) {
      text.push_back(static_cast<char>(p[i]));
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", p[i]);
      text.append(hex);
    }
  }
  return text;
}

}  // namespace

size_t SmfReader::read_bytes(size_t n, std::vector<uint8_t>* out) {
  // Grows the buffer as data arrives, so that a length field far past the end of the file costs
  // no more memory than the file itself.
  constexpr size_t kStep = 1 << 20;
  size_t start = out->size();
  size_t got = 0;
  while (got < n) {
    size_t want = std::min(n - got, kStep);
    out->resize(start + got + want);
    size_t count = in_.read(out->data() + start + got, want);
    got += count;
    if (count < want) break;
  }
  out->resize(start + got);
  offset_ += got;
  return got;
}

bool SmfReader::fail(uint64_t at, const std::string& message) {
  char place[64];
  if (in_track_) {
    snprintf(place, sizeof place, "track %d, byte %llu: ", tracks_read_ + 1,
             static_cast<unsigned long long>(at));
  } else {
    snprintf(place, sizeof place, "byte %llu: ", static_cast<unsigned long long>(at));
  }
  error_ = place + message;
  return false;
}

bool SmfReader::read_header(SmfHeader* header) {
  std::vector<uint8_t> bytes;
  size_t got = read_bytes(8, &bytes);
  if (in_.failed()) return fail(0, "read error");
  if (got < 4 || big_endian(bytes.data(), 4) != 0x4D546864) {
    return fail(0, "not a Standard MIDI File (it does not begin with \"MThd\")");
  }
  if (got < 8) return fail(got, "file ends inside the header");
  uint32_t length = big_endian(bytes.data() + 4, 4);
  if (length < 6) return fail(4, "header chunk of " + std::to_string(length) + " bytes (6 needed)");
  bytes.clear();
  if (read_bytes(6, &bytes) < 6) return fail(offset_, "file ends inside the header");
  int format = static_cast<int>(big_endian(bytes.data(), 2));
  int track_count = static_cast<int>(big_endian(bytes.data() + 2, 2));
  uint32_t division = big_endian(bytes.data() + 4, 2);
  if (format > 2) {
    return fail(8, "SMF format " + std::to_string(format) + " is not supported (only 0, 1 and 2)");
  }
  if (division & 0x8000) {
    int frames = 256 - static_cast<int>(division >> 8);
    return fail(12, "SMPTE time division (" + std::to_string(frames) + " frames per second, " +
                        std::to_string(division & 0xFF) +
                        " ticks per frame) is not supported; only ticks per quarter note are");
  }
  if (division == 0) return fail(12, "timebase 0 (ticks per quarter note must be 1 or more)");
  if (length > 6) {
    bytes.clear();
    if (read_bytes(length - 6, &bytes) < length - 6) {
      return fail(offset_, "file ends inside the header");
    }
    warnings_.push_back("ignored " + std::to_string(length - 6) + " extra bytes of the header");
  }
  header->format = format;
  header->track_count = track_count;
  header->timebase = static_cast<int>(division);
  track_count_ = track_count;
  return true;
}

bool SmfReader::read_track(Track* track) {
  track->clear();
  in_track_ = true;
  for (;;) {
    std::vector<uint8_t> head;
    uint64_t chunk_at = offset_;
    size_t got = read_bytes(8, &head);
    if (in_.failed()) return fail(chunk_at, "read error");
    if (got < 8) {
      return fail(chunk_at, "file ends after " + std::to_string(tracks_read_) + " of " +
                                std::to_string(track_count_) + " tracks");
    }
    uint32_t length = big_endian(head.data() + 4, 4);
    bool is_track = big_endian(head.data(), 4) == 0x4D54726B;
    got = read_bytes(length, is_track ? &track->bytes : &head);
    if (in_.failed()) return fail(offset_, "read error");
    if (got < length) {
      return fail(chunk_at + 4, std::string(is_track ? "track" : "chunk") + " length of " +
                                    std::to_string(length) +
                                    " bytes runs past the end of the file (" + std::to_string(got) +
                                    " bytes follow)");
    }
    if (!is_track) {
      warnings_.push_back("skipped a chunk of type \"" + chunk_type_text(head.data()) + "\" (" +
                          std::to_string(length) + " bytes) at byte " + std::to_string(chunk_at));
      continue;
    }
    bool ok = parse_events(chunk_at + 8, track);
    ++tracks_read_;
    in_track_ = false;
    return ok;
  }
}

bool SmfReader::parse_events(uint64_t chunk_start, Track* track) {
  const std::vector<uint8_t>& data = track->bytes;
  const size_t size = data.size();
  // Most events take three or four bytes: room for them all at once, not in steps.
  track->events.reserve(size / 3 + 1);
  size_t pos = 0;
  uint64_t tick = 0;
  uint8_t running = 0;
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
    if (pos >= size) {
      warnings_.push_back("track " + std::to_string(tracks_read_ + 1) +
                          " has no end-of-track event; one was added after its last event");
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
    e.seq = static_cast<uint32_t>(track->events.size());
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
          char message[80];
          snprintf(message, sizeof message, "data byte expected, found status byte 0x%02X", b);
          return fail(chunk_start + pos, message);
        }
        (i == 0 ? e.data1 : e.data2) = b;
        ++pos;
      }
      track->events.push_back(e);
      continue;
    }
    if (status == kMeta) {
      if (pos >= size) return fail(chunk_start + pos, "track ends inside a meta event");
      e.data1 = data[pos++];
    } else if (status != kSysex && status != kPacket) {
      char message[80];
      snprintf(message, sizeof message, "status byte 0x%02X cannot stand in a track", status);
      return fail(event_at, message);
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
      if (pos < size) {
        warnings_.push_back("ignored " + std::to_string(size - pos) +
                            " bytes after the end of track " + std::to_string(tracks_read_ + 1));
      }
      return true;
    }
    track->events.push_back(e);
  }
}

void SmfReader::finish() {
  std::vector<uint8_t> rest;
  uint64_t total = 0;
  for (;;) {
    rest.clear();
    size_t got = read_bytes(1 << 16, &rest);
    total += got;
    if (got < (1u << 16)) break;
  }
  if (total > 0) {
    warnings_.push_back("ignored " + std::to_string(total) + " bytes after the last track");
  }
}

}  // namespace slg
