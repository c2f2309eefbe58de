#include "libs/slg/note_pairing.h"

namespace slg {
namespace {

std::vector<uint32_t> pair(const std::vector<Event>& events, bool keep_order) {
  std::vector<uint32_t> partner(events.size(), kUnpaired);
  // One queue of sounding notes per channel and key, linked through `next`.
  std::vector<uint32_t> head(16 * 128, kUnpaired);
  std::vector<uint32_t> tail(16 * 128, kUnpaired);
  std::vector<uint32_t> next(events.size(), kUnpaired);
  bool in_leading_offs = false;  // still among the offs that open the tick
  int64_t last_on = -1;          // the on of the last of them
  for (uint32_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if (i == 0 || e.tick != events[i - 1].tick) {
      in_leading_offs = true;
      last_on = -1;
    }
    uint8_t kind = e.status & 0xF0;
    size_t slot = static_cast<size_t>(e.status & 0x0F) * 128 + e.data1;
    if ((kind != 0x80 && kind != 0x90) || (kind == 0x90 && e.data2 > 0) ||
        head[slot] == kUnpaired) {
      in_leading_offs = false;
      if (kind != 0x90 || e.data2 == 0) continue;
      if (tail[slot] == kUnpaired) {
        head[slot] = i;
      } else {
        next[tail[slot]] = i;
      }
      tail[slot] = i;
      continue;
    }
    // An off, ending the earliest note still sounding on its key.
    uint32_t on = head[slot];
    head[slot] = next[on];
    if (head[slot] == kUnpaired) tail[slot] = kUnpaired;
    bool stays_in_place = true;
    if (keep_order) {
      if (events[on].tick != e.tick) {
        stays_in_place = in_leading_offs && on > last_on;
        last_on = on;
      } else {
        stays_in_place = on + 1 == i;  // a zero-length note: nothing between its on and off
      }
      in_leading_offs = in_leading_offs && stays_in_place && events[on].tick != e.tick;
    }
    if (stays_in_place) {
      partner[on] = i;
      partner[i] = kEndsNote;
    }
  }
  return partner;
}

}  // namespace

std::vector<uint32_t> pair_notes(const std::vector<Event>& events) {
  return pair(events, false);
}

std::vector<uint32_t> pair_notes_in_order(const std::vector<Event>& events) {
  return pair(events, true);
}

}  // namespace slg
