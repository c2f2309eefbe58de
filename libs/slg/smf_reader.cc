/*
 * Takes an SMF apart chunk by chunk as it comes from a ByteSource. read_header() goes first, since
 * it leaves the offset at the first chunk and the track count for later messages; then each track
 * is read, and finish() looks at what is left. All input passes through read_bytes(), which keeps
 * offset_ in step with the file so that messages can name a byte. A track goes through
 * read_track_chunk(), parse_events() and track_done() in that order. A fault fills error_ and
 * returns false, while things passed over are added to warnings_.
 */
#include "libs/slg/smf_reader.h"

#include <algorithm>
#include <cstdio>

namespace slg {
namespace {

// The first byte ends up highest: 01 E0 gives 480. `n` is at most 4, as the result has 32 bits.
uint32_t big_endian(const uint8_t* p, int n) {
  uint32_t value = 0;
  for (int i = 0; i < n; ++i) value = (value << 8) | p[i];
  return value;
}

// Bytes outside printable ASCII are written as \xHH, so that a damaged type still makes a readable
// warning.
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

// Appends to what `out` already holds. A result below `n` means the source ended or failed;
// callers ask in_.failed() to tell the two apart.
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

// The track in progress is not yet counted in tracks_read_, hence the 1 added. Always returns
// false, so that callers can return its result.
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
  // Fewer than four bytes cannot hold the type, so an empty file is reported as no SMF rather than
  // as a cut header.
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
  // With the top bit set, the high byte is the frame rate as a negative number and the low byte
  // the ticks per frame: 0xE728 gives 256 - 231 = 25 frames and 40 ticks.
  if (division & 0x8000) {
    int frames = 256 - static_cast<int>(division >> 8);
    return fail(12, "SMPTE time division (" + std::to_string(frames) + " frames per second, " +
                        std::to_string(division & 0xFF) +
                        " ticks per frame) is not supported; only ticks per quarter note are");
  }
  if (division == 0) return fail(12, "timebase 0 (ticks per quarter note must be 1 or more)");
  // A longer header is read to its end, or the next chunk would be looked for in the middle of it.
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

bool SmfReader::read_track_chunk(Track* track, uint64_t* chunk_start) {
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
    // The body of another chunk is appended behind its own eight-byte head, so head.data() still
    // gives the type for the warning below.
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
    *chunk_start = chunk_at + 8;
    return true;
  }
}

// Runs after parse_events(), whose messages need the old count and in_track_ still set. A track
// that failed to parse is counted too.
bool SmfReader::track_done(bool ok) {
  ++tracks_read_;
  in_track_ = false;
  return ok;
}

bool SmfReader::read_track(Track* track) {
  uint64_t chunk_start = 0;
  if (!read_track_chunk(track, &chunk_start)) return false;
  // Most events take three or four bytes: room for them all at once, not in steps.
  track->events.reserve(track->bytes.size() / 3 + 1);
  auto keep = [track](const Event& e) { track->events.push_back(e); };
  return track_done(parse_events(chunk_start, track, keep));
}

void SmfReader::warn_no_end(int64_t) {
  warnings_.push_back("track " + std::to_string(tracks_read_ + 1) +
                      " has no end-of-track event; one was added after its last event");
}

void SmfReader::warn_after_end(size_t extra) {
  warnings_.push_back("ignored " + std::to_string(extra) + " bytes after the end of track " +
                      std::to_string(tracks_read_ + 1));
}

// `format` must hold exactly one conversion, for the byte as an int.
bool SmfReader::fail_status(uint64_t at, const char* format, uint8_t byte) {
  char message[80];
  snprintf(message, sizeof message, format, byte);
  return fail(at, message);
}

void SmfReader::finish() {
  std::vector<uint8_t> rest;
  uint64_t total = 0;
  for (;;) {
    // Emptied each round, so that no more than 64 KiB of the trailing bytes is held however many
    // there are.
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
