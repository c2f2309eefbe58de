/*
 * Converts between ticks and measure|beat|tick positions through a list of meters ordered by
 * start. apply() extends that list and must be called in tick order; a lookup then finds the meter
 * in force, and the rest is arithmetic from its start. Bar and beat ticks serve as divisors, so a
 * meter must pass moves_bars() at the same timebase before it is applied.
 */
#include "merge/song_meters.h"

#include <algorithm>

namespace quon {

SongMeters::SongMeters(int timebase) : timebase_(timebase > 0 ? timebase : 1) {
  meters_.push_back({0, 1, 4, timebase_});
}

bool SongMeters::moves_bars(int timebase, int64_t numerator, int64_t denominator) {
  // A numerator above 255 is no meter a text may hold.
  if (numerator < 1 || numerator > 255 || denominator < 1 ||
      (denominator & (denominator - 1)) != 0) {
    return false;
  }
  if (denominator > (int64_t{1} << 20)) return false;
  return (int64_t{4} * timebase) % denominator == 0;
}

void SongMeters::apply(int64_t tick, int64_t numerator, int64_t denominator) {
  const Meter& last = meters_.back();
  // The start measure is copied from the last meter: a replacement keeps it, a later meter adds
  // the bars between.
  Meter next{tick, last.start_measure, numerator, int64_t{4} * timebase_ / denominator};
  if (tick <= last.start_tick) {
    meters_.back() = next;  // a second meter at the same tick replaces the first
    return;
  }
  const int64_t span = tick - last.start_tick;
  const int64_t bar = last.bar_ticks();
  // A bar cut short still takes a number. With 3/4 from bar 3 at tick 3840 (1440 ticks a bar), a
  // meter at 7200 spans 3360: two bars and 480 over, so it starts bar 6.
  next.start_measure += span / bar + (span % bar != 0 ? 1 : 0);
  meters_.push_back(next);
}

const SongMeters::Meter& SongMeters::meter_at_tick(int64_t tick) const {
  // Most ticks asked for lie in the last meter: in a song's text, lines come in time order.
  if (tick >= meters_.back().start_tick) return meters_.back();
  auto after = std::upper_bound(meters_.begin(), meters_.end(), tick,
                                [](int64_t t, const Meter& m) { return t < m.start_tick; });
  return after == meters_.begin() ? meters_.front() : *(after - 1);
}

const SongMeters::Meter& SongMeters::meter_of_measure(int64_t measure) const {
  if (measure >= meters_.back().start_measure) return meters_.back();
  auto after =
      std::upper_bound(meters_.begin(), meters_.end(), measure,
                       [](int64_t m, const Meter& meter) { return m < meter.start_measure; });
  return after == meters_.begin() ? meters_.front() : *(after - 1);
}

int64_t SongMeters::tick_of(int64_t measure, int64_t beat, int64_t tick) const {
  const Meter& meter = meter_of_measure(measure);
  return meter.start_tick + (measure - meter.start_measure) * meter.bar_ticks() +
         (beat - 1) * meter.beat_ticks + tick;
}

BarPosition SongMeters::position_of(int64_t tick) const {
  const Meter& meter = meter_at_tick(tick);
  const int64_t span = tick - meter.start_tick;
  const int64_t in_bar = span % meter.bar_ticks();
  return {meter.start_measure + span / meter.bar_ticks(), in_bar / meter.beat_ticks + 1,
          in_bar % meter.beat_ticks};
}

BarPosition SongMeters::position_before_meter(int64_t tick) const {
  // The meter is looked up one tick early, but the span runs to the tick itself: in that example
  // 7200 gives 5|2|000, where position_of() gives 6|1|000.
  const Meter& meter = meter_at_tick(tick > 0 ? tick - 1 : 0);
  const int64_t span = tick - meter.start_tick;
  const int64_t in_bar = span % meter.bar_ticks();
  return {meter.start_measure + span / meter.bar_ticks(), in_bar / meter.beat_ticks + 1,
          in_bar % meter.beat_ticks};
}

BarPosition SongMeters::end_of_bar_before(int64_t tick) const {
  const int64_t measure = position_of(tick > 0 ? tick - 1 : 0).measure;
  const Meter& meter = meter_of_measure(measure);
  // Not reduced by the bar's length, so the beat may be one past the meter: 1440 ticks into a 3/4
  // bar at timebase 480 is beat 4.
  const int64_t into = tick - tick_of(measure, 1, 0);
  return {measure, into / meter.beat_ticks + 1, into % meter.beat_ticks};
}

bool SongMeters::starts_bar(int64_t tick) const {
  if (tick <= 0) return false;
  const Meter& meter = meter_at_tick(tick);
  // A meter's start is itself a bar line, so the bars before it need no counting.
  return (tick - meter.start_tick) % meter.bar_ticks() == 0;
}

}  // namespace quon
