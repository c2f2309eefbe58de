/*
 * Turns the tracks' played records into measure lengths and those into meters. measure_lengths
 * sums one track's steps between measure ends, agreed_measure_lengths takes such lists side by
 * side and votes measure by measure, and meter_for puts one length into a numerator and
 * denominator. Nothing is kept between calls.
 */
#include "libs/rcp/meter_rebuild.h"

#include "libs/rcp/record_step.h"
#include "libs/rcp/track_expansion.h"

namespace rcp {

std::vector<int64_t> measure_lengths(const Track& track, FileFormat format,
                                     const std::vector<uint32_t>& played) {
  std::vector<int64_t> lengths;
  int64_t length = 0;
  auto end_measure = [&] {
    if (length > 0) lengths.push_back(length);
    length = 0;
  };
  for (uint32_t index : played) {
    // A marker, not an index into the records, so it must be caught before the lookup below.
    if (index == kAddedMeasureEnd) {
      end_measure();
      continue;
    }
    const Record& r = track.records[index];
    length += played_step(r, format);
    if (r.command == kMeasureEnd || r.command == kTrackEnd) end_measure();
  }
  return lengths;
}

std::vector<int64_t> agreed_measure_lengths(const std::vector<std::vector<int64_t>>& tracks) {
  std::vector<size_t> agreeing;
  for (size_t t = 0; t < tracks.size(); ++t) agreeing.push_back(t);
  std::vector<int64_t> agreed;
  for (size_t m = 0;; ++m) {
    std::vector<size_t> still;
    for (size_t t : agreeing) {
      if (tracks[t].size() > m) still.push_back(t);
    }
    if (still.empty()) break;
    // The length given by the most tracks; of lengths given equally often, the one seen first.
    int64_t best = 0;
    size_t best_votes = 0;
    for (size_t i = 0; i < still.size(); ++i) {
      int64_t length = tracks[still[i]][m];
      bool seen = false;
      for (size_t k = 0; k < i && !seen; ++k) seen = tracks[still[k]][m] == length;
      if (seen) continue;
      size_t votes = 0;
      for (size_t t : still) votes += tracks[t][m] == length;
      // Strictly more, so that an earlier length keeps its place on a tie.
      if (votes > best_votes) {
        best = length;
        best_votes = votes;
      }
    }
    agreed.push_back(best);
    agreeing.clear();
    for (size_t t : still) {
      if (tracks[t][m] == best) agreeing.push_back(t);
    }
  }
  return agreed;
}

bool meter_for(int64_t length, int timebase, const Meter& current, Meter& meter) {
  const int64_t whole = int64_t{4} * timebase;  // ticks of a whole note
  if (whole % current.denominator == 0 &&
      length == whole / current.denominator * current.numerator) {
    meter = current;
    return true;
  }
  for (int denominator = 4; denominator <= 64; denominator *= 2) {
    // When a denominator does not divide the whole note, no larger power of two does: at timebase
    // 30 the whole note is 120 ticks, and 16 ends the search.
    if (whole % denominator != 0) break;
    int64_t beat = whole / denominator;
    // The numerator has one byte in a MIDI file's time signature.
    if (length % beat == 0 && length / beat <= 255) {
      meter = {static_cast<int>(length / beat), denominator};
      return true;
    }
  }
  return false;
}

}  // namespace rcp
