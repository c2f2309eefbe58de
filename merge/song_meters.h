// The bars of one song: which tick a measure|beat|tick position stands for, counted as the
// compiler counts them. The bars start in 4/4 at tick 0 and change at each meter of the song's
// first track that moves them; a meter inside a bar cuts that bar short, the next bar beginning
// at the meter.
#pragma once

#include <cstdint>
#include <vector>

namespace quon {

struct BarPosition {
  int64_t measure = 1;  // from 1
  int64_t beat = 1;     // from 1, inside the meter
  int64_t tick = 0;     // inside the beat
};

class SongMeters {
 public:
  SongMeters() : SongMeters(480) {}
  explicit SongMeters(int timebase);

  // Whether a meter of numerator / denominator moves the bars at this timebase: only one whose
  // beat is a whole number of ticks does (its numerator 1 to 255, its denominator a power of
  // two).
  static bool moves_bars(int timebase, int64_t numerator, int64_t denominator);

  // A meter from `tick` on, which lies at or after the last one applied.
  void apply(int64_t tick, int64_t numerator, int64_t denominator);

  // The tick of a position whose beat and tick may run past the meter (9|1|000 is 8|5|000 in
  // 4/4); measure and beat count from 1.
  int64_t tick_of(int64_t measure, int64_t beat, int64_t tick) const;
  // The position of a tick, beat and tick inside the meter.
  BarPosition position_of(int64_t tick) const;
  // Whether the tick is the first of a bar after the first.
  bool starts_bar(int64_t tick) const;
  // The position of a tick in the meter in force just before it: where a meter that starts at
  // the tick is written, as the compiler places a meter by the meters before it (a meter inside
  // bar 5 of 4/4 as 5|3|000, one on the bar line as 6|1|000).
  BarPosition position_before_meter(int64_t tick) const;
  // A tick that starts a bar as the end of the bar before it, as an end of track on a bar line
  // is written: 4/4 bar 9 as 8|5|000.
  BarPosition end_of_bar_before(int64_t tick) const;

 private:
  struct Meter {
    int64_t start_tick;
    int64_t start_measure;
    int64_t beats;  // per bar
    int64_t beat_ticks;
    int64_t bar_ticks() const { return beats * beat_ticks; }
  };
  const Meter& meter_at_tick(int64_t tick) const;
  const Meter& meter_of_measure(int64_t measure) const;

  int timebase_;
  std::vector<Meter> meters_;  // increasing start ticks and measures
};

}  // namespace quon
