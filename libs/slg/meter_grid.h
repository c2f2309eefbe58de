// The measure grid of a file: which tick each measure, beat and tick position stands for.
//
// A beat is one denominator note of the time signature in force; the grid starts in 4/4 at tick 0
// and changes at each time signature of the conductor track. A time signature that falls inside a
// measure cuts that measure short: the next measure begins at its tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace slg {

struct Position {
  int64_t measure = 1;      // from 1
  int64_t beat = 1;         // from 1
  int64_t tick = 0;         // ticks into the beat
  uint32_t beat_ticks = 0;  // length of a beat where the position lies (sets the field width)
};

class MeterGrid {
 public:
  explicit MeterGrid(int timebase);

  // Whether a time signature of numerator / 2^denominator_power moves the grid at this
  // timebase: only a meter whose beat is a whole number of ticks does; others are kept as
  // events and the grid goes on in the meter before them.
  static bool moves_grid(int timebase, int numerator, int denominator_power);

  // Starts a meter at `tick`, which must not lie before the last one applied. A meter that goes
  // on as the one before it from one of its bar lines changes no position and is not kept: a
  // medley of thousands of songs repeats the same meter at every song's start.
  void apply(uint32_t tick, int numerator, int denominator_power);

  // Room for `count` meters at once, where about as many are to come: a grid of thousands of
  // them is not grown by doubling.
  void reserve(size_t count) { meters_.reserve(count); }
  size_t meter_count() const { return meters_.size(); }

  // Forgets the meters before the last `count` once more than `more_than` are kept: for a grid
  // asked only of ticks at or after the first meter it keeps (a file's bars counted as its
  // first track is written).
  void forget_early_meters(size_t count, size_t more_than);

  // The position of a tick, with beat and tick inside the meter.
  Position position_of(uint32_t tick) const;

  // Whether the tick is the first of a measure after the first.
  bool starts_measure(uint32_t tick) const;

  // A tick that starts a measure, written as a position at the end of the measure before it (for
  // example 4/4 measure 9 as measure 8, beat 5, tick 0).
  Position position_before_bar(uint32_t tick) const;

  // The tick of a position; beat and tick may run past the meter. False when it lies beyond
  // kMaxTick or measure or beat is below 1.
  bool tick_of(const Position& position, uint32_t* tick) const;

 private:
  // 16 bytes: a measure is at least a tick long, so its number fits in 32 bits as ticks do.
  struct Meter {
    uint32_t start_tick;
    uint32_t start_measure;
    uint32_t beats;  // per measure
    uint32_t beat_ticks;
    uint32_t measure_ticks() const { return beats * beat_ticks; }
  };
  const Meter& meter_at_tick(uint32_t tick) const;
  const Meter& meter_of_measure(int64_t measure) const;

  int timebase_;
  std::vector<Meter> meters_;      // increasing start_tick and start_measure
  mutable size_t last_found_ = 0;  // ticks are mostly asked for in order
};

}  // namespace slg
