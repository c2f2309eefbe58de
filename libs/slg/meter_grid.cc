/*
 * Turns ticks into measure, beat and tick positions and back, over a list of meters that each hold
 * the tick and measure where they begin. Meters are added in tick order; a lookup picks the meter
 * in force and does plain division from its start, so no measure is stepped through. The const
 * lookups share and update a remembered index, so threads using one grid at once need a lock.
 */
#include "libs/slg/meter_grid.h"

#include <algorithm>

#include "libs/slg/track.h"

namespace slg {

MeterGrid::MeterGrid(int timebase) : timebase_(timebase) {
  // This first entry keeps the list from being empty, which back() and both searches rely on.
  meters_.push_back({0, 1, 4, static_cast<uint32_t>(timebase)});
}

bool MeterGrid::moves_grid(int timebase, int numerator, int denominator_power) {
  // The limit of 20 keeps the shift below in range; zero beats would make a measure of no ticks,
  // by which later code would divide.
  if (numerator < 1 || denominator_power < 0 || denominator_power > 20) return false;
  int64_t whole = 4LL * timebase;
  int64_t denominator = 1LL << denominator_power;
  return whole % denominator == 0;
}

void MeterGrid::apply(uint32_t tick, int numerator, int denominator_power) {
  const Meter& last = meters_.back();
  // Expects a meter that moves_grid() accepts at this timebase: at timebase 1 an eighth would
  // shift down to 0 ticks.
  uint32_t beat_ticks = static_cast<uint32_t>((4LL * timebase_) >> denominator_power);
  Meter next{tick, last.start_measure, static_cast<uint32_t>(numerator), beat_ticks};
  if (tick <= last.start_tick) {
    meters_.back() = next;  // a second meter at the same tick replaces the first
    return;
  }
  uint32_t span = tick - last.start_tick;
  uint32_t measure_ticks = last.measure_ticks();
  const bool on_bar_line = span % measure_ticks == 0;
  if (on_bar_line && next.beats == last.beats && next.beat_ticks == last.beat_ticks) return;
  // At 480 ticks a quarter, a meter at 2880 after 4/4 from 0 has span 2880: one whole measure and
  // a cut one, so it starts measure 1 + 1 + 1 = 3.
  next.start_measure += span / measure_ticks + (on_bar_line ? 0 : 1);
  meters_.push_back(next);
}

void MeterGrid::forget_early_meters(size_t count, size_t more_than) {
  count = std::max<size_t>(count, 1);
  if (meters_.size() <= std::max(count, more_than)) return;
  meters_.erase(meters_.begin(), meters_.end() - static_cast<ptrdiff_t>(count));
  // The erasure shifts every index, so the remembered one no longer names the same meter.
  last_found_ = 0;
}

const MeterGrid::Meter& MeterGrid::meter_at_tick(uint32_t tick) const {
  size_t i = last_found_ < meters_.size() ? last_found_ : 0;
  if (meters_[i].start_tick > tick ||
      (i + 1 < meters_.size() && meters_[i + 1].start_tick <= tick)) {
    auto after = std::upper_bound(meters_.begin(), meters_.end(), tick,
                                  [](uint32_t t, const Meter& m) { return t < m.start_tick; });
    // The search finds the first meter after the tick; the one before it is in force. The tick
    // must not lie before the first meter kept.
    i = static_cast<size_t>(after - meters_.begin()) - 1;
    last_found_ = i;
  }
  return meters_[i];
}

const MeterGrid::Meter& MeterGrid::meter_of_measure(int64_t measure) const {
  size_t i = last_found_ < meters_.size() ? last_found_ : 0;
  if (meters_[i].start_measure > measure ||
      (i + 1 < meters_.size() && meters_[i + 1].start_measure <= measure)) {
    auto after =
        std::upper_bound(meters_.begin(), meters_.end(), measure,
                         [](int64_t m, const Meter& meter) { return m < meter.start_measure; });
    i = after == meters_.begin() ? 0 : static_cast<size_t>(after - meters_.begin()) - 1;
    last_found_ = i;
  }
  return meters_[i];
}

Position MeterGrid::position_of(uint32_t tick) const {
  const Meter& meter = meter_at_tick(tick);
  uint32_t span = tick - meter.start_tick;
  uint32_t measure_ticks = meter.measure_ticks();
  // With 6/8 from measure 4 at tick 5280 and beats of 240, tick 6800 has span 1520: one measure of
  // 1440 and 80 over, so 5|1|80.
  uint32_t in_measure = span % measure_ticks;
  return {meter.start_measure + span / measure_ticks, in_measure / meter.beat_ticks + 1,
          in_measure % meter.beat_ticks, meter.beat_ticks};
}

bool MeterGrid::starts_measure(uint32_t tick) const {
  if (tick == 0) return false;
  const Meter& meter = meter_at_tick(tick);
  return (tick - meter.start_tick) % meter.measure_ticks() == 0;
}

Position MeterGrid::position_before_bar(uint32_t tick) const {
  int64_t measure = position_of(tick).measure - 1;
  // The measure before may be in another meter than the one starting at the tick, so its own is
  // looked up.
  const Meter& meter = meter_of_measure(measure);
  // Ticks of a measure fit in 32 bits (beats and beat ticks are bounded), and the start of the
  // measure before a tick lies at or before that tick.
  int64_t start = meter.start_tick + (measure - meter.start_measure) * meter.measure_ticks();
  int64_t into = tick - start;
  return {measure, into / meter.beat_ticks + 1, into % meter.beat_ticks, meter.beat_ticks};
}

bool MeterGrid::tick_of(const Position& position, uint32_t* tick) const {
  if (position.measure < 1 || position.beat < 1 || position.tick < 0) return false;
  const Meter& meter = meter_of_measure(position.measure);
  int64_t measures = position.measure - meter.start_measure;
  int64_t beats = position.beat - 1;
  // Bounded before the multiplication, so that huge numbers are refused rather than overflow the
  // sum.
  if (measures > kMaxTick || beats > kMaxTick || position.tick > kMaxTick) return false;
  int64_t total = meter.start_tick + measures * meter.measure_ticks() + beats * meter.beat_ticks +
                  position.tick;
  if (total > kMaxTick) return false;
  *tick = static_cast<uint32_t>(total);
  return true;
}

}  // namespace slg
