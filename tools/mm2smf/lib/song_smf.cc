/*
 * Writes a Song as an SMF of format 1: the header, the conductor, then the tracks in their order,
 * with the encoded bytes going through a sink straight into the caller's string. It stops at the
 * first failure, and the string may then hold the part already written, so it counts only when the
 * result is true.
 */
#include "song_smf.h"

#include <cstring>

#include "tools/slgc/lib/byte_stream.h"
#include "tools/slgc/lib/smf_writer.h"

namespace mm2 {
namespace {

// The SMF's bytes straight into the string the caller gets, its room taken at once.
class ReservedSink : public slg::ByteSink {
 public:
  // The string is held by reference and must outlive the sink.
  ReservedSink(std::string& out, size_t expected) : out_(out) {
    out_.clear();
    out_.reserve(expected);
  }
  bool write(const void* data, size_t n) override {
    out_.append(static_cast<const char*>(data), n);
    return true;
  }
  bool overwrite(uint64_t offset, const void* data, size_t n) override {
    // Only bytes already written can be replaced; the subtraction keeps a large offset or size
    // from wrapping.
    if (offset > out_.size() || n > out_.size() - offset) return false;
    memcpy(out_.data() + offset, data, n);
    return true;
  }

 private:
  std::string& out_;
};

// Event offsets count into the bytes of their own track, so both must come from the same one.
bool write_track(slg::SmfWriter& writer, const slg::Track& track) {
  if (!writer.begin()) return false;
  for (const slg::Event& e : track.events) {
    if (writer.put(e, track.bytes.data() + e.offset) != slg::PutResult::kDone) return false;
  }
  return writer.end(track.end_tick, track.bytes.data() + track.end_offset, track.end_size) ==
         slg::PutResult::kDone;
}

}  // namespace

bool write_smf(const Song& song, std::string& smf, Report& report) {
  const size_t tracks = song.tracks.size() + 1;
  // The conductor is counted too, and the header has 16 bits for the number.
  if (tracks > 0xFFFF) return report.fail("it has more tracks than a MIDI file can hold");
  // About what the events become: a channel message mostly three bytes with its delta.
  size_t expected = 64 + song.conductor.events.size() * 8 + song.conductor.bytes.size();
  // Only a guess at the room: 100 events with 50 data bytes add 466. Too low a guess costs a
  // reallocation and nothing else.
  for (const slg::Track& t : song.tracks) expected += t.events.size() * 4 + t.bytes.size() + 16;
  ReservedSink sink(smf, expected);
  slg::SmfWriter writer(sink);
  writer.write_header(1, song.timebase);
  if (!write_track(writer, song.conductor)) {
    return report.fail("its conductor track cannot be written");
  }
  for (size_t t = 0; t < song.tracks.size(); ++t) {
    if (!write_track(writer, song.tracks[t])) {
      // Numbered from 1 without the conductor, so song.tracks[0] is track 1.
      return report.fail("its track " + std::to_string(t + 1) +
                         " holds events too far apart for a MIDI file");
    }
  }
  return writer.finish(static_cast<int>(tracks)) || report.fail("the SMF cannot be written");
}

}  // namespace mm2
