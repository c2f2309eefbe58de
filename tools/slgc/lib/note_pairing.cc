#include "note_pairing.h"

namespace slg {

std::vector<uint32_t> pair_notes(const std::vector<Event>& events) {
  std::vector<uint32_t> partner(events.size(), kUnpaired);
  // One queue of sounding notes per channel and key, linked through `next`.
  std::vector<uint32_t> head(16 * 128, kUnpaired);
  std::vector<uint32_t> tail(16 * 128, kUnpaired);
  std::vector<uint32_t> next(events.size(), kUnpaired);
  for (uint32_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    uint8_t kind = e.status & 0xF0;
    if (kind != 0x80 && kind != 0x90) continue;
    size_t slot = static_cast<size_t>(e.status & 0x0F) * 128 + e.data1;
    if (kind == 0x90 && e.data2 > 0) {
      if (tail[slot] == kUnpaired) {
        head[slot] = i;
      } else {
        next[tail[slot]] = i;
      }
      tail[slot] = i;
    } else if (head[slot] != kUnpaired) {
      uint32_t on = head[slot];
      partner[on] = i;
      partner[i] = kEndsNote;
      head[slot] = next[on];
      if (head[slot] == kUnpaired) tail[slot] = kUnpaired;
    }
  }
  return partner;
}

void keep_order_within_ticks(const std::vector<Event>& events, std::vector<uint32_t>* partner) {
  std::vector<uint32_t>& p = *partner;
  std::vector<uint32_t> on_of(events.size(), kUnpaired);
  for (uint32_t i = 0; i < events.size(); ++i) {
    if (p[i] < events.size()) on_of[p[i]] = i;
  }
  auto unpair = [&](uint32_t off) {
    p[on_of[off]] = kUnpaired;
    p[off] = kUnpaired;
  };
  bool in_leading_offs = false;  // still among the offs that open the tick
  int64_t last_on = -1;          // the on of the last of them
  for (uint32_t i = 0; i < events.size(); ++i) {
    if (i == 0 || events[i].tick != events[i - 1].tick) {
      in_leading_offs = true;
      last_on = -1;
    }
    if (p[i] == kEndsNote) {
      uint32_t on = on_of[i];
      if (events[on].tick != events[i].tick) {
        if (in_leading_offs && on > last_on) {
          last_on = on;
          continue;
        }
        unpair(i);
      } else if (on + 1 != i) {
        unpair(i);  // a zero-length note with events between its on and its off
      }
    }
    in_leading_offs = false;
  }
}

}  // namespace slg
