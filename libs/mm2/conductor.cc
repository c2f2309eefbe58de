/*
 * Builds a song's conductor track out of a plan of meters, tempos and an optional key. The points
 * of all three kinds go into one list, which is sorted and then written in a single pass that
 * drops what is overridden or unchanged. Callers can use quarter_microseconds to fill the plan's
 * tempos beforehand.
 */
#include "libs/mm2/conductor.h"

#include <algorithm>

namespace mm2 {

uint32_t quarter_microseconds(int64_t numerator, int64_t denominator) {
  constexpr int64_t kLongest = 0xFFFFFF;
  if (numerator <= 0 || denominator <= 0) return kLongest;
  // Half the numerator is added to round to the nearest: 120 quarter notes a minute give 500000.
  // The result is then held to three bytes, the width of a tempo meta.
  const int64_t us = (int64_t{60000000} * denominator + numerator / 2) / numerator;
  return static_cast<uint32_t>(std::clamp<int64_t>(us, 1, kLongest));
}

std::string key_signature_data(int sharps) {
  return {static_cast<char>(sharps), 0};
}

const slg::Track& make_conductor(const ConductorPlan& plan, int64_t end,
                                 converter::EventList& list) {
  list.clear();
  if (!plan.title.empty()) list.meta(0, converter::kMetaTrackName, plan.title);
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
  // Stability matters: points of one kind at one tick keep the plan's order, so the last of them
  // is the one the loop writes.
  std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.kind < b.kind;
  });
  std::optional<Meter> meter;
  std::optional<uint32_t> tempo;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    if (i + 1 < points.size() && points[i + 1].tick == p.tick && points[i + 1].kind == p.kind) {
      continue;
    }
    if (p.kind == 0) {
      const Meter& m = plan.meters[p.index].second;
      if (meter && *meter == m) continue;
      list.time_signature(p.tick, m.numerator, m.denominator);
      meter = m;
    } else if (p.kind == 1) {
      list.meta(0, converter::kMetaKeySignature, key_signature_data(*plan.key));
    } else {
      const uint32_t us = plan.tempos[p.index].microseconds;
      if (tempo && *tempo == us) continue;
      list.tempo(p.tick, us);
      tempo = us;
    }
  }
  int64_t last = end;
  // A point may lie past `end`; the track is then lengthened to reach it.
  if (!points.empty()) last = std::max(last, points.back().tick);
  return list.finish(static_cast<uint32_t>(std::clamp<int64_t>(last, 0, slg::kMaxTick)));
}

}  // namespace mm2
