// Random Standard MIDI Files for tests and benchmarks, written by a small SMF writer of their own
// (so that they do not share the faults of the code under test; only the variable-length numbers
// come from slg's writer, and the tests read every file back with midicsv, not slg's reader). The
// same seed gives the same file on every machine.
#pragma once

#include <cstdint>
#include <string>

namespace slg_testing {

// splitmix64: small, fast and fully specified.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next();
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
  bool percent(int p) { return below(100) < p; }

 private:
  uint64_t state_;
};

// A file of format 0, 1 or 2 at a timebase from 48 to 1920, with meters 4/4, 3/4, 6/8, 5/8 and
// 2/2 and their changes (on and off bar lines), tempo changes, overlapping notes on one key,
// zero-length notes, keys struck again on the tick of their release, unpaired note-ons and
// note-offs, off velocities, pedal and other controllers, programs and bends on the ticks where
// notes start and end, the events of some ticks in any order, running status broken by meta
// events and sysex, every channel message, sysex whole and split into packets, every meta kind,
// long and Shift-JIS texts, Japanese track names, and ends of track on and off bar lines.
std::string random_smf(uint64_t seed);

// The same with a chosen format (-1: any) and timebase (0: any, else 1 to 32767).
std::string random_smf(uint64_t seed, int format, int timebase);

// A format 1 file for benchmarks: a conductor track and `tracks` tracks of about
// `events_per_track` channel events each.
std::string large_smf(int tracks, int events_per_track, uint64_t seed);

}  // namespace slg_testing
