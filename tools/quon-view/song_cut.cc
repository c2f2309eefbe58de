/*
 * Rewrites an SMF so that it begins at a later tick. song_from reads one track at a time,
 * cut_track drops and moves its events in place, and the result is appended behind a header with
 * the old format, track count and timebase.
 */
#include "tools/quon-view/song_cut.h"

#include <algorithm>
#include <vector>

#include "libs/slg/byte_stream.h"
#include "libs/slg/smf_reader.h"
#include "libs/slg/smf_writer.h"
#include "libs/slg/track.h"

namespace quon {

namespace {

// Whether an event before the start still matters at the start.
bool sets_up(const slg::Event& e) {
  if (e.status < 0xF0) {
    uint8_t kind = e.status & 0xF0;
    return kind != 0x80 && kind != 0x90 && kind != 0xA0;
  }
  if (e.status != slg::kMeta) return true;  // system exclusive and its packets
  switch (e.data1) {
    case 0x01:  // text
    case 0x05:  // lyric
    case 0x06:  // marker
    case 0x07:  // cue point
      return false;
    default:
      return true;
  }
}

void cut_track(uint32_t start, slg::Track& track) {
  size_t kept = 0;
  for (const slg::Event& e : track.events) {
    // From the start on every event stays, a note-off whose note began earlier included.
    if (e.tick < start && !sets_up(e)) continue;
    slg::Event moved = e;
    moved.tick = e.tick < start ? 0 : e.tick - start;
    // With a start of 1920, a tempo at 480 goes to 0 and a note at 2400 to 480. `kept` never
    // overtakes the event being read, so writing into the same vector is sound.
    track.events[kept++] = moved;
  }
  track.events.resize(kept);
  track.end_tick = track.end_tick > start ? track.end_tick - start : 0;
}

}  // namespace

Outcome song_from(std::string_view smf, uint32_t start_tick, std::string& out) {
  slg::MemorySource in(smf);
  slg::SmfReader reader(in);
  slg::SmfHeader header;
  if (!reader.read_header(&header)) return Outcome::Failed(reader.error());
  std::vector<uint8_t> bytes;
  slg::append_header_chunk(header.format, header.track_count, header.timebase, &bytes);
  slg::Track track;
  for (int t = 0; t < header.track_count; ++t) {
    if (!reader.read_track(&track)) return Outcome::Failed(reader.error());
    cut_track(start_tick, track);
    size_t bad_event = 0;
    if (!slg::append_track_chunk(track, &bytes, &bad_event)) {
      return Outcome::Failed("track " + std::to_string(t + 1) + " cannot be written again");
    }
  }
  // Set at the very end: after a failure `out` is as it was.
  out.assign(bytes.begin(), bytes.end());
  return Outcome::Done();
}

}  // namespace quon
