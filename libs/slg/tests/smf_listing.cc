/*
 * Turns an SMF held in memory into lines of text, a header line and then one list of records per
 * track. The reader has to take the header before the tracks, since the header gives the number of
 * tracks. An event holds only an offset and size into its track's bytes, so the records are built
 * before `track` goes to the reader again.
 */
#include "libs/slg/tests/smf_listing.h"

#include "libs/slg/byte_stream.h"
#include "libs/slg/smf_reader.h"

namespace slg_testing {
namespace {

void append_hex(uint8_t b, std::string* out) {
  static const char kHex[] = "0123456789ABCDEF";
  out->push_back(' ');
  out->push_back(kHex[b >> 4]);
  out->push_back(kHex[b & 15]);
}

// Channel events carry their data in the event itself: a note-on at tick 480 gives "480: 90 3C
// 64". For the rest the bytes after the bar come from the track, as in "0: FF 51 | 07 A1 20".
std::string record(const slg::Track& track, const slg::Event& e) {
  std::string r = std::to_string(e.tick) + ":";
  append_hex(e.status, &r);
  if (e.status < 0xF0) {
    append_hex(e.data1, &r);
    if (slg::channel_data_count(e.status) == 2) append_hex(e.data2, &r);
    return r;
  }
  if (e.status == slg::kMeta) append_hex(e.data1, &r);
  r += " |";
  for (uint32_t i = 0; i < e.size; ++i) append_hex(track.bytes[e.offset + i], &r);
  return r;
}

}  // namespace

bool list_smf(const std::string& smf, SmfListing* listing, std::string* error) {
  slg::MemorySource in(smf);
  slg::SmfReader reader(in);
  slg::SmfHeader header;
  // Cleared before anything can fail, so no tracks of an earlier call remain; when a later track
  // is refused, those already read stay in the listing.
  listing->tracks.clear();
  if (!reader.read_header(&header)) {
    *error = reader.error();
    return false;
  }
  listing->header =
      "format " + std::to_string(header.format) + ", timebase " + std::to_string(header.timebase);
  slg::Track track;
  for (int i = 0; i < header.track_count; ++i) {
    if (!reader.read_track(&track)) {
      *error = reader.error();
      return false;
    }
    std::vector<std::string> records;
    for (const slg::Event& e : track.events) records.push_back(record(track, e));
    // The end of track is not among the events, so its record is made here; a track without events
    // still gives this one.
    std::string end = std::to_string(track.end_tick) + ": end |";
    for (uint32_t k = 0; k < track.end_size; ++k)
      append_hex(track.bytes[track.end_offset + k], &end);
    records.push_back(end);
    listing->tracks.push_back(std::move(records));
  }
  return true;
}

}  // namespace slg_testing
