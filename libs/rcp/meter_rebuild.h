// Time signatures rebuilt from where the tracks end their measures, so that the SMF's bar lines
// fall where the song's do: each measure's length is the one most tracks agree on.
#pragma once

#include <cstdint>
#include <vector>

#include "libs/rcp/song.h"

namespace rcp {

struct Meter {
  int numerator = 4;
  int denominator = 4;  // a power of two
  bool operator==(const Meter&) const = default;
};

// The lengths of a track's measures in ticks, in playing order, from its played records (see
// expand_track), each lasting its played_step. Measures of no length are not counted.
std::vector<int64_t> measure_lengths(const Track& track, FileFormat format,
                                     const std::vector<uint32_t>& played);

// The song's measure lengths: for each measure the length most of the tracks still in agreement
// give it (the first such length in track order on a tie); a track that differs drops out.
std::vector<int64_t> agreed_measure_lengths(const std::vector<std::vector<int64_t>>& tracks);

// The meter of a measure of `length` ticks: `current` when that is as long, else the first of
// n/4, n/8, n/16, n/32, n/64 whose beat is a whole number of ticks. False when none fits.
bool meter_for(int64_t length, int timebase, const Meter& current, Meter& meter);

}  // namespace rcp
