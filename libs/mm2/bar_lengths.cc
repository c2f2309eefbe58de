/*
 * Settles one length for each bar of a song whose tracks may disagree, and finds a meter that such
 * a bar can be written with. Lengths are in ticks throughout and no state is kept between calls.
 * meter_for asks bar_ticks whether the meter in force still fits before it tries others.
 */
#include "libs/mm2/bar_lengths.h"

#include <algorithm>

namespace mm2 {

int64_t bar_ticks(const Meter& meter, int timebase) {
  // Multiplying before dividing keeps 7/8 exact: at 48 ticks a quarter note, 192 * 7 / 8 is 168.
  return int64_t{4} * timebase * meter.numerator / meter.denominator;
}

std::vector<int64_t> agreed_bar_lengths(const std::vector<std::vector<int64_t>>& tracks,
                                        const std::vector<int64_t>& fallback, int64_t empty_bar) {
  size_t bars = fallback.size();
  for (const auto& t : tracks) bars = std::max(bars, t.size());
  std::vector<int64_t> agreed(bars, 0);
  std::vector<std::pair<int64_t, int>> votes;  // length, how many give it
  size_t last_given = 0;
  for (size_t j = 0; j < bars; ++j) {
    votes.clear();
    for (const auto& t : tracks) {
      if (j >= t.size() || t[j] <= 0) continue;
      auto it =
          std::find_if(votes.begin(), votes.end(), [&](const auto& v) { return v.first == t[j]; });
      if (it == votes.end()) {
        votes.push_back({t[j], 1});
      } else {
        ++it->second;
      }
    }
    int64_t length = 0;
    int most = 0;
    for (const auto& [l, n] : votes) {
      if (n > most || (n == most && l > length)) {
        length = l;
        most = n;
      }
    }
    if (length == 0 && j < fallback.size()) length = fallback[j];
    if (length > 0) {
      // A gap between given bars takes empty_bar and stays; the run after the last given bar is
      // cut off below.
      last_given = j + 1;
    } else {
      length = empty_bar;
    }
    agreed[j] = length;
  }
  agreed.resize(last_given);
  return agreed;
}

bool meter_for(int64_t length, int timebase, const Meter& current, Meter& meter) {
  // bar_ticks rounds down, so an equal length alone does not prove that the beat is a whole number
  // of ticks.
  if (length == bar_ticks(current, timebase) &&
      (int64_t{4} * timebase) % current.denominator == 0) {
    meter = current;
    return true;
  }
  const int64_t whole = int64_t{4} * timebase;
  for (int denominator = 4; denominator <= 64; denominator *= 2) {
    // Once a beat does not come out whole, no shorter one will.
    if (whole % denominator != 0) break;
    const int64_t beat = whole / denominator;
    if (length > 0 && length % beat == 0 && length / beat <= 255) {
      meter = {static_cast<int>(length / beat), denominator};
      return true;
    }
  }
  return false;
}

}  // namespace mm2
