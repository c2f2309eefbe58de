// Bars that the tracks of a song share: each bar's length is the one most tracks give it, so that
// a bar a track leaves short is filled with rest and every track's bar starts together; and the
// meter that a bar of some length is written with.
#pragma once

#include <cstdint>
#include <vector>

namespace mm2 {

struct Meter {
  int numerator = 4;
  int denominator = 4;  // a power of two
  bool operator==(const Meter&) const = default;
};

// The ticks of a bar of `meter`.
int64_t bar_ticks(const Meter& meter, int timebase);

// For each bar, of the lengths `tracks` give it (lengths of 0 not counted), the one given most
// often, the longest of those given equally often; where no track gives one, `fallback`'s (the
// rhythm part's) when it has one, else `empty_bar`. As many bars as the longest list has, less
// those at the end that nothing gives a length.
std::vector<int64_t> agreed_bar_lengths(const std::vector<std::vector<int64_t>>& tracks,
                                        const std::vector<int64_t>& fallback, int64_t empty_bar);

// The meter of a bar of `length` ticks: `current` when that is as long, else the first of n/4,
// n/8, ..., n/64 whose beat is a whole number of ticks. False when none fits.
bool meter_for(int64_t length, int timebase, const Meter& current, Meter& meter);

}  // namespace mm2
