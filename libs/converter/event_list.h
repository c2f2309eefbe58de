// The MIDI events of one SMF track as a conversion makes them: added in the order they happen to
// be made at any ticks, put in playing order at the end (the order of adding kept within a tick).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "libs/slg/track.h"

namespace converter {

// Meta types the converters write.
inline constexpr uint8_t kMetaText = 0x01;
inline constexpr uint8_t kMetaTrackName = 0x03;
inline constexpr uint8_t kMetaCuePoint = 0x07;
inline constexpr uint8_t kMetaPort = 0x21;
inline constexpr uint8_t kMetaKeySignature = 0x59;

class EventList {
 public:
  // A tick before the start is placed at tick 0 and counted; one past the largest an SMF track
  // can reach marks the list as overflowed.
  void channel(int64_t tick, int status, int data1, int data2);
  void meta(int64_t tick, uint8_t type, std::string_view data);
  void port(int64_t tick, int number);  // a port meta: the events after it go to that port
  void sysex(int64_t tick, const std::vector<uint8_t>& message);  // F0 ... F7
  // A tempo meta of `microseconds` a quarter note (at most 0xFFFFFF).
  void tempo(int64_t tick, uint32_t microseconds);
  // A time signature meta: `denominator` a power of two up to 128; a click each quarter note.
  void time_signature(int64_t tick, int numerator, int denominator);

  size_t size() const { return track_.events.size(); }
  int64_t moved_to_start() const { return moved_to_start_; }
  bool overflowed() const { return overflowed_; }
  void reserve(size_t events) { track_.events.reserve(events); }

  // The track in playing order, its end at `end_tick` (or at its last event). It stays until
  // clear(), which keeps the room for the next track.
  const slg::Track& finish(uint32_t end_tick);
  void clear();

 private:
  uint32_t tick_of(int64_t tick);
  slg::Event& add(int64_t tick, uint8_t status);

  slg::Track track_;
  int64_t moved_to_start_ = 0;
  bool overflowed_ = false;
};

// The microseconds a quarter note lasts at `bpm` quarter notes a minute, as a tempo meta holds
// it (0xFFFFFF for no tempo at all).
uint32_t tempo_microseconds(int64_t bpm);

// Whether an SMF's time signature can hold this meter.
bool is_time_signature(int numerator, int denominator);

}  // namespace converter
