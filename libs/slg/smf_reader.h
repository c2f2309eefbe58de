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

  // After the last track: notes whatever follows it.
  void finish();

  // "track 2, byte 1234: ..." for the first fault met.
  const std::string& error() const { return error_; }
  // Things passed over that lose nothing a player would hear (an unknown chunk, extra bytes).
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  size_t read_bytes(size_t n, std::vector<uint8_t>* out);
  bool fail(uint64_t at, const std::string& message);
  bool parse_events(uint64_t chunk_start, Track* track);

  ByteSource& in_;
  uint64_t offset_ = 0;  // bytes taken from the start of the file
  int track_count_ = 0;
  int tracks_read_ = 0;
  bool in_track_ = false;  // errors then name the track
  std::string error_;
  std::vector<std::string> warnings_;
};

}  // namespace slg
