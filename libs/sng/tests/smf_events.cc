/*
 * Turns a Standard MIDI File held in memory into lines of text, so that a test can compare events
 * as strings. The header becomes one line and each track a list: an event per line in the reader's
 * order, led by its tick, then a closing end line. A track is read whole before its lines are
 * made, because its first channel event decides which channel goes unmarked.
 */
#include "libs/sng/tests/smf_events.h"

#include <cstdio>

#include "libs/slg/byte_stream.h"
#include "libs/slg/smf_reader.h"

namespace sng_testing {
namespace {

std::string hex_bytes(const uint8_t* data, uint32_t size) {
  std::string text;
  // Exactly a space, two hex digits and the terminating null.
  char byte[4];
  for (uint32_t i = 0; i < size; ++i) {
    snprintf(byte, sizeof byte, " %02X", data[i]);
    text += byte;
  }
  return text;
}

std::string line_of(const slg::Track& track, const slg::Event& e, int first_channel) {
  std::string at = std::to_string(e.tick) + " ";
  const uint8_t* data = track.bytes.data() + e.offset;
  if (e.status == slg::kSysex) return at + "sysex F0" + hex_bytes(data, e.size);
  if (e.status == slg::kMeta) {
    switch (e.data1) {
      case 0x03:
        return at + "name " + std::string(reinterpret_cast<const char*>(data), e.size);
      case 0x51:
        // Three bytes, high first, in microseconds per quarter note: 07 A1 20 gives 500000.
        return at + "tempo " + std::to_string(data[0] << 16 | data[1] << 8 | data[2]);
      case 0x58:
        // The denominator is stored as a power of two: 3 gives 8.
        return at + "meter " + std::to_string(data[0]) + "/" + std::to_string(1 << data[1]);
      default:
        return at + "meta" + hex_bytes(&e.data1, 1) + hex_bytes(data, e.size);
    }
  }
  const int channel = e.status & 15;
  // Only a channel other than the track's first is shown, counted from 1, so a stray event stands
  // out.
  if (channel != first_channel) at += std::to_string(channel + 1) + ": ";
  switch (e.status & 0xF0) {
    case 0x90:
      // A note-on of velocity 0 ends a note; a true note-off is marked (80) to keep the two apart.
      if (e.data2 == 0) return at + "off " + std::to_string(e.data1);
      return at + "on " + std::to_string(e.data1) + " " + std::to_string(e.data2);
    case 0x80:
      return at + "off " + std::to_string(e.data1) + " (80)";
    case 0xB0:
      return at + "control " + std::to_string(e.data1) + " " + std::to_string(e.data2);
    case 0xC0:
      return at + "program " + std::to_string(e.data1);
    case 0xE0:
      // Low seven bits come first, so 0 and 64 give 8192, the centre.
      return at + "bend " + std::to_string(e.data1 | e.data2 << 7);
    default:
      return at + "event" + hex_bytes(&e.status, 1) + hex_bytes(&e.data1, 1);
  }
}

}  // namespace

bool read_events(const std::string& smf, SmfEvents& events, std::string& error) {
  slg::MemorySource in(smf);
  slg::SmfReader reader(in);
  slg::SmfHeader header;
  if (!reader.read_header(&header)) {
    error = reader.error();
    return false;
  }
  events.header = "format " + std::to_string(header.format) + ", " +
                  std::to_string(header.track_count) + " tracks, " +
                  std::to_string(header.timebase) + " ticks";
  events.tracks.clear();
  slg::Track track;
  for (int t = 0; t < header.track_count; ++t) {
    if (!reader.read_track(&track)) {
      error = reader.error();
      return false;
    }
    // Stays -1 in a track without channel events.
    int first_channel = -1;
    for (const slg::Event& e : track.events) {
      if (e.status < 0xF0) {
        first_channel = e.status & 15;
        break;
      }
    }
    std::vector<std::string> lines;
    for (const slg::Event& e : track.events) lines.push_back(line_of(track, e, first_channel));
    lines.push_back(std::to_string(track.end_tick) + " end");
    events.tracks.push_back(std::move(lines));
  }
  return true;
}

std::vector<std::string> track_lines(const SmfEvents& events, size_t track) {
  // A missing track gives an empty list, so a comparison fails without indexing past the end.
  return track < events.tracks.size() ? events.tracks[track] : std::vector<std::string>{};
}

}  // namespace sng_testing
