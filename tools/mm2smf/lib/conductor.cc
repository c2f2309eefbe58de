/*
 * Turns a plan of meters, key and tempos into the conductor track. The three lists are merged into
 * one list of points, sorted by tick and kind, and played out through a PlayedTrack; a meter or
 * tempo equal to the one in force is left out.
 */
#include "conductor.h"

#include <algorithm>

#include "played_track.h"

namespace mm2 {

// Rounds to the nearest microsecond: 120 over 1 gives (60000000 + 60) / 120 = 500000. A tempo of
// zero or below, or one too slow for the event's three bytes, gets the longest value they hold.
uint32_t quarter_microseconds(int64_t numerator, int64_t denominator) {
  constexpr int64_t kLongest = 0xFFFFFF;
  if (numerator <= 0 || denominator <= 0) return kLongest;
  const int64_t us = (int64_t{60000000} * denominator + numerator / 2) / numerator;
  return static_cast<uint32_t>(std::clamp<int64_t>(us, 1, kLongest));
}

// Flats are negative and go out as two's complement, so -3 becomes FD; the second byte, 0, means
// major.
std::string key_signature_data(int sharps) {
  return {static_cast<char>(sharps), 0};
}

slg::Track make_conductor(const ConductorPlan& plan, int64_t end) {
  PlayedTrack out;
  if (!plan.title.empty()) out.meta(kMetaTrackName, plan.title);
  // Meters first, then the key, then the tempos: at one tick in that order.
  struct Point {
    int64_t tick;
    int kind;  // 0 meter, 1 key, 2 tempo
    size_t index;
  };
  std::vector<Point> points;
  for (size_t i = 0; i < plan.meters.size(); ++i) points.push_back({plan.meters[i].first, 0, i});
  if (plan.key) points.push_back({0, 1, 0});
  for (size_t i = 0; i < plan.tempos.size(); ++i) points.push_back({plan.tempos[i].tick, 2, i});
  // The sort must be stable: points of one kind at one tick keep the plan's order, on which the
  // choice of the last one below rests.
  std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.kind < b.kind;
  });
  std::optional<Meter> meter;
  std::optional<uint32_t> tempo;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    // Of points of one kind at one tick the last counts.
    if (i + 1 < points.size() && points[i + 1].tick == p.tick && points[i + 1].kind == p.kind) {
      continue;
    }
    out.move_to(p.tick);
    if (p.kind == 0) {
      const Meter& m = plan.meters[p.index].second;
      if (meter && *meter == m) continue;
      out.meta(slg::kMetaTimeSignature, time_signature_data(m));
      meter = m;
    } else if (p.kind == 1) {
      out.meta(kMetaKeySignature, key_signature_data(*plan.key));
    } else {
      const uint32_t us = plan.tempos[p.index].microseconds;
      if (tempo && *tempo == us) continue;
      // The highest byte goes first, as an SMF wants it: 500000 becomes 07 A1 20.
      const char data[3] = {static_cast<char>(us >> 16), static_cast<char>(us >> 8),
                            static_cast<char>(us)};
      out.meta(slg::kMetaTempo, std::string_view(data, 3));
      tempo = us;
    }
  }
  return out.finish(end);
}

}  // namespace mm2
