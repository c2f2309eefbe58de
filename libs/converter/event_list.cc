/*
 * Gathers one track's events into an slg::Track whose variable-length data lies in a single byte
 * pool. Each adder ends up in add(), which clamps the tick and numbers the event; the meta and
 * sysex adders then point the event at what they append to the pool. finish() puts the events in
 * order and returns a reference to the list's own track, so that track has to be used before
 * clear().
 */
#include "libs/converter/event_list.h"

#include <algorithm>

namespace converter {

uint32_t EventList::tick_of(int64_t tick) {
  if (tick < 0) {
    ++moved_to_start_;
    return 0;
  }
  if (tick > slg::kMaxTick) {
    // The event is kept at the largest tick, and the flag stays set until clear(), so one check
    // after the last event is enough.
    overflowed_ = true;
    return slg::kMaxTick;
  }
  return static_cast<uint32_t>(tick);
}

// The reference points into the events vector and holds only until the next add().
slg::Event& EventList::add(int64_t tick, uint8_t status) {
  slg::Event& e = track_.events.emplace_back();
  e.tick = tick_of(tick);
  e.seq = static_cast<uint32_t>(track_.events.size() - 1);
  e.status = status;
  return e;
}

void EventList::channel(int64_t tick, int status, int data1, int data2) {
  slg::Event& e = add(tick, static_cast<uint8_t>(status));
  e.data1 = static_cast<uint8_t>(data1);
  e.data2 = static_cast<uint8_t>(data2);
}

void EventList::meta(int64_t tick, uint8_t type, std::string_view data) {
  slg::Event& e = add(tick, slg::kMeta);
  e.data1 = type;
  // Taken before the insert, so it is where this event's data will begin.
  e.offset = static_cast<uint32_t>(track_.bytes.size());
  e.size = static_cast<uint32_t>(data.size());
  track_.bytes.insert(track_.bytes.end(), data.begin(), data.end());
}

void EventList::port(int64_t tick, int number) {
  const char data = static_cast<char>(number);
  meta(tick, kMetaPort, std::string_view(&data, 1));
}

void EventList::sysex(int64_t tick, const std::vector<uint8_t>& message) {
  slg::Event& e = add(tick, slg::kSysex);
  // The event's data are the bytes after the F0, its closing F7 among them.
  e.offset = static_cast<uint32_t>(track_.bytes.size());
  // One less for the F0, so the message must hold at least that byte.
  e.size = static_cast<uint32_t>(message.size() - 1);
  track_.bytes.insert(track_.bytes.end(), message.begin() + 1, message.end());
}

void EventList::tempo(int64_t tick, uint32_t microseconds) {
  // High byte first: 500000 is 0x07A120 and gives 07 A1 20.
  const char data[3] = {static_cast<char>(microseconds >> 16), static_cast<char>(microseconds >> 8),
                        static_cast<char>(microseconds)};
  meta(tick, slg::kMetaTempo, std::string_view(data, 3));
}

void EventList::time_signature(int64_t tick, int numerator, int denominator) {
  // The meta holds the denominator as a power of two: 8 gives 3.
  int power = 0;
  while ((1 << power) < denominator) ++power;
  // A metronome click per quarter note, eight 32nds to it.
  const char data[4] = {static_cast<char>(numerator), static_cast<char>(power), 24, 8};
  meta(tick, slg::kMetaTimeSignature, std::string_view(data, 4));
}

const slg::Track& EventList::finish(uint32_t end_tick) {
  // Made in order but for what a track's conductor events or clamped ticks bring.
  auto by_tick = [](const slg::Event& a, const slg::Event& b) { return a.tick < b.tick; };
  if (!std::is_sorted(track_.events.begin(), track_.events.end(), by_tick)) {
    // Stable, so events of one tick keep the order they were added in; seq is then renumbered to
    // match the new positions.
    std::stable_sort(track_.events.begin(), track_.events.end(), by_tick);
    for (size_t i = 0; i < track_.events.size(); ++i) {
      track_.events[i].seq = static_cast<uint32_t>(i);
    }
  }
  track_.end_tick =
      track_.events.empty() ? end_tick : std::max(end_tick, track_.events.back().tick);
  return track_;
}

void EventList::clear() {
  track_.clear();
  moved_to_start_ = 0;
  overflowed_ = false;
}

uint32_t tempo_microseconds(int64_t bpm) {
  constexpr int64_t kLongest = 0xFFFFFF;
  if (bpm <= 0) return kLongest;
  // 120 gives 500000. At 3 the quotient, 20000000, is over the limit and is cut to 0xFFFFFF; above
  // 60000000 it is 0 and becomes 1.
  return static_cast<uint32_t>(std::clamp<int64_t>(60000000 / bpm, 1, kLongest));
}

bool is_time_signature(int numerator, int denominator) {
  return numerator >= 1 && numerator <= 255 && denominator >= 1 && denominator <= 128 &&
         (denominator & (denominator - 1)) == 0;
}

}  // namespace converter
