// One track of a MIDI file as the conversions hold it: its events at absolute ticks, the bytes of
// their meta and system exclusive data, and its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace slg {

// Absolute ticks are kept below 2^31, so measure numbers and sums of ticks fit in 32 bits.
inline constexpr uint32_t kMaxTick = 0x7FFFFFFF;

// The largest delta time an SMF can hold (four bytes of seven bits).
inline constexpr uint32_t kMaxDelta = 0x0FFFFFFF;

// Status values of the events that are not channel messages.
inline constexpr uint8_t kSysex = 0xF0;   // F0 sysex; its data are the bytes after the F0
inline constexpr uint8_t kPacket = 0xF7;  // F7 packet (sysex continuation or escape)
inline constexpr uint8_t kMeta = 0xFF;    // meta event; data1 is its type

// Meta types that the conversions look at.
inline constexpr uint8_t kMetaTempo = 0x51;
inline constexpr uint8_t kMetaTimeSignature = 0x58;
inline constexpr uint8_t kMetaEndOfTrack = 0x2F;

// Event flags.
inline constexpr uint8_t kFlagDefault = 1;  // stands for a default meter or tempo (see docs)

struct Event {
  uint32_t tick = 0;
  uint32_t seq = 0;    // order of events at one tick
  uint8_t status = 0;  // 0x80-0xEF channel message, kSysex, kPacket or kMeta
  uint8_t data1 = 0;   // first data byte, or the meta type
  uint8_t data2 = 0;   // second data byte
  uint8_t flags = 0;
  uint32_t offset = 0;  // data of meta, sysex and packet events: Track::bytes[offset, +size)
  uint32_t size = 0;
};

// A channel message at an absolute tick.
inline Event channel_message(uint32_t tick, uint8_t status, uint8_t data1, uint8_t data2) {
  Event e;
  e.tick = tick;
  e.status = status;
  e.data1 = data1;
  e.data2 = data2;
  return e;
}

struct Track {
  std::vector<Event> events;   // in playing order, without the end of track
  std::vector<uint8_t> bytes;  // data of the events
  uint32_t end_tick = 0;       // tick of the end-of-track event
  uint32_t end_offset = 0;     // data of the end-of-track event, normally empty
  uint32_t end_size = 0;

  void clear() {
    events.clear();
    bytes.clear();
    end_tick = end_offset = end_size = 0;
  }
};

// Data bytes that follow a channel status: one for program change and channel pressure.
inline int channel_data_count(uint8_t status) {
  uint8_t kind = status & 0xF0;
  return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

}  // namespace slg
