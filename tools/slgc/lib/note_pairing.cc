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

}  // namespace slg
