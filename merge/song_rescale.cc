#include "merge/song_rescale.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "merge/slg_text.h"

namespace quon {

namespace {

// Beyond any tick a song can hold (2^31) by far, and small enough for the products below.
constexpr int64_t kFarthestTick = int64_t{1} << 40;

void replace_field(std::string& line, NumberField field, std::string_view text) {
  line.replace(field.begin, field.end - field.begin, text);
}

// The meter a line of a first track sets, if it is a @BEAT line.
bool meter_of(std::string_view line, size_t after_position, MeterData& meter) {
  std::string_view event = line.substr(after_position);
  while (!event.empty() && (event.front() == ' ' || event.front() == '\t')) event.remove_prefix(1);
  return starts_with_word(event, "@beat") && read_meter(event.substr(5), meter);
}

}  // namespace

int64_t rescaled_tick(int64_t ticks, int timebase, int reference_timebase) {
  if (timebase <= 0 || ticks <= 0) return ticks;
  const int64_t product = ticks * reference_timebase;
  const int64_t whole = product / timebase;
  const int64_t twice_rest = 2 * (product % timebase);
  if (twice_rest > timebase || (twice_rest == timebase && whole % 2 != 0)) return whole + 1;
  return whole;
}

SongRescale::SongRescale(int timebase, int reference_timebase)
    : timebase_(timebase > 0 ? timebase : 1),
      reference_(reference_timebase > 0 ? reference_timebase : 1),
      own_(timebase_),
      merged_(reference_),
      starts_{{0, 0, 1, 4, timebase_, reference_}},
      bars_differ_from_(std::numeric_limits<int64_t>::max()) {}

namespace {

// The last of `starts` whose `key` is at or before `value`, looked for first where the one before
// was found and just after it.
template <typename Starts, typename Key>
size_t meter_at(const Starts& starts, int64_t value, Key key, std::atomic<size_t>& hint) {
  const size_t count = starts.size();
  auto holds = [&](size_t i) {
    return i < count && key(starts[i]) <= value && (i + 1 == count || value < key(starts[i + 1]));
  };
  const size_t near = hint.load(std::memory_order_relaxed);
  if (holds(near)) return near;
  size_t found = near + 1;
  if (!holds(found)) {
    auto after = std::upper_bound(starts.begin(), starts.end(), value,
                                  [&](int64_t v, const auto& m) { return v < key(m); });
    found = after == starts.begin() ? 0 : static_cast<size_t>(after - starts.begin()) - 1;
  }
  hint.store(found, std::memory_order_relaxed);
  return found;
}

}  // namespace

size_t SongRescale::meter_of_tick(int64_t tick) const {
  return meter_at(
      starts_, tick, [](const MeterStart& m) { return m.own_tick; }, tick_hint_.meter);
}

size_t SongRescale::meter_of_measure(int64_t measure) const {
  return meter_at(
      starts_, measure, [](const MeterStart& m) { return m.measure; }, measure_hint_.meter);
}

int64_t SongRescale::merged_tick_from(size_t from, int64_t tick) const {
  size_t meter = from;
  while (meter + 1 < starts_.size() && starts_[meter + 1].own_tick <= tick) ++meter;
  const MeterStart& start = starts_[meter];
  return start.merged_tick + rescaled_tick(tick - start.own_tick, timebase_, reference_);
}

int64_t SongRescale::merged_tick(int64_t tick) const {
  return merged_tick_from(meter_of_tick(tick), tick);
}

void SongRescale::learn_meter(int64_t tick, int64_t numerator, int64_t denominator) {
  if (tick < 0 || tick > kFarthestTick) return;
  const bool moves_own = SongMeters::moves_bars(timebase_, numerator, denominator);
  const bool moves_merged = SongMeters::moves_bars(reference_, numerator, denominator);
  if (moves_own != moves_merged) bars_differ_from_ = std::min(bars_differ_from_, tick);
  if (tick == 0) {
    own_meter_at_start_ = own_meter_at_start_ || moves_own;
    merged_meter_at_start_ = merged_meter_at_start_ || moves_merged;
  }
  const int64_t merged = merged_tick(tick);
  if (moves_own) {
    own_.apply(tick, numerator, denominator);
    // Counted as the bars count them; a second meter at one tick replaces the first.
    const MeterStart& last = starts_.back();
    MeterStart next{tick,
                    merged,
                    last.measure,
                    numerator,
                    int64_t{4} * timebase_ / denominator,
                    int64_t{4} * reference_ / denominator};
    if (tick <= last.own_tick) {
      starts_.back() = next;
    } else {
      const int64_t span = tick - last.own_tick;
      const int64_t bar = last.beats * last.own_beat;
      next.measure += span / bar + (span % bar != 0 ? 1 : 0);
      starts_.push_back(next);
    }
  }
  if (moves_merged) merged_.apply(merged, numerator, denominator);
}

void SongRescale::learn_first_track_line(std::string_view line) {
  int64_t fields[3];
  size_t after = 0;
  MeterData meter;
  if (!position_fields(line, fields, after) || !meter_of(line, after, meter)) return;
  if (fields[1] < 1 || fields[2] < 0) return;
  // Placed by the meters before it, as the merger places it.
  learn_meter(own_.tick_of(fields[0], fields[1], fields[2]), meter.numerator, meter.denominator);
}

bool SongRescale::bars_differ() const {
  return bars_differ_from_ != std::numeric_limits<int64_t>::max();
}

int64_t SongRescale::last_measure_ending_at(int64_t tick) const {
  return merged_.position_of(tick > 0 ? tick - 1 : 0).measure;
}

SongRescale::RescaledLine SongRescale::rescale_fields(std::string_view line,
                                                      std::string& out) const {
  out.assign(line);
  for (int k = 2; k <= 3; ++k) {
    const size_t separator = separator_index(out, k);
    if (separator == std::string::npos) break;
    const NumberField field = field_after(out, separator);
    const int64_t ticks = whole_number(field_value(out, field));
    if (ticks > 0) {
      replace_field(out, field, zero_padded(rescaled_tick(ticks, timebase_, reference_), 3));
    }
  }
  RescaledLine rescaled;
  rescaled.measure =
      whole_number(leading_number(std::string_view(out).substr(0, separator_index(out, 1))));
  return rescaled;
}

std::optional<SongRescale::Placed> SongRescale::place(int64_t measure, int64_t beat, int64_t tick,
                                                      bool moves_merged_bars) const {
  if (measure < 1 || beat < 1 || tick < 0 || measure > kFarthestTick || beat > kFarthestTick ||
      tick > kFarthestTick) {
    return std::nullopt;
  }
  Placed placed;
  placed.meter = meter_of_measure(measure);
  const MeterStart& meter = starts_[placed.meter];
  const int64_t into_beat = (measure - meter.measure) * meter.beats + beat - 1;
  placed.own_tick = meter.own_tick + into_beat * meter.own_beat + tick;
  if (placed.own_tick > kFarthestTick) return std::nullopt;
  // Where the bars agree, the measure and beat stay as written and the tick makes up the rest
  // (the meters of the song's own bars and of the merged ones are then the same).
  if (placed.own_tick < bars_differ_from_) {
    placed.merged_tick = merged_tick_from(placed.meter, placed.own_tick);
    const int64_t beat_start = meter.merged_tick + into_beat * meter.merged_beat;
    if (placed.merged_tick >= beat_start) {
      placed.position = {measure, beat, placed.merged_tick - beat_start};
      return placed;
    }
  }
  placed.meter = meter_of_tick(placed.own_tick);
  placed.merged_tick = merged_tick_from(placed.meter, placed.own_tick);
  const int64_t at = placed.merged_tick;
  // Placed in the merged bars as the merger places the lines: a line written past the end of its
  // bar (what stands at the end of a track on a bar line) at the end of the bar before, a meter by
  // the meters before it, any other line inside its bar.
  const MeterStart& next_bar = starts_[meter_of_measure(measure + 1)];
  const int64_t next_bar_tick =
      next_bar.own_tick + (measure + 1 - next_bar.measure) * next_bar.beats * next_bar.own_beat;
  if (placed.own_tick >= next_bar_tick && merged_.starts_bar(at)) {
    placed.position = merged_.end_of_bar_before(at);
  } else if (moves_merged_bars) {
    placed.position = merged_.position_before_meter(at);
  } else {
    placed.position = merged_.position_of(at);
  }
  return placed;
}

std::optional<BarPosition> SongRescale::merged_position(int64_t measure, int64_t beat, int64_t tick,
                                                        bool moves_merged_bars) const {
  const std::optional<Placed> placed = place(measure, beat, tick, moves_merged_bars);
  if (!placed) return std::nullopt;
  return placed->position;
}

int64_t SongRescale::merged_length(int64_t tick, int64_t length) const {
  const size_t meter = meter_of_tick(tick);
  return merged_tick_from(meter, tick + length) - merged_tick_from(meter, tick);
}

SongRescale::RescaledLine SongRescale::rescale_position_line(std::string_view line,
                                                             std::string& out) const {
  int64_t fields[3];
  size_t after = 0;
  if (!position_fields(line, fields, after)) return rescale_fields(line, out);
  // Only a meter that moves the merged bars is placed by the meters before it.
  bool moves_merged_bars = false;
  if (after < line.size() && line.find('@', after) != std::string_view::npos) {
    MeterData meter;
    moves_merged_bars = meter_of(line, after, meter) &&
                        SongMeters::moves_bars(reference_, meter.numerator, meter.denominator);
  }
  const std::optional<Placed> placed = place(fields[0], fields[1], fields[2], moves_merged_bars);
  if (!placed) return rescale_fields(line, out);
  const BarPosition& position = placed->position;
  RescaledLine rescaled;
  rescaled.measure = static_cast<int32_t>(std::min<int64_t>(position.measure, INT32_MAX));
  rescaled.latest_tick = placed->merged_tick;
  // The separators found once; those after the tick field move as much as it grows.
  const LineShape shape = shape_of(line, 3);
  out.assign(line);
  const NumberField tick_field = field_after(out, shape.second);
  const size_t was = out.size();
  if (position.measure == fields[0] && position.beat == fields[1]) {
    // The measure and beat as written; a tick of 0 stays as it stands.
    if (position.tick != 0 || fields[2] != 0) {
      replace_field(out, tick_field, zero_padded(position.tick, 3));
    }
  } else {
    out.replace(0, std::min(tick_field.end, out.size()),
                plain_number(position.measure) + "|" + plain_number(position.beat) + "|" +
                    zero_padded(position.tick, 3));
  }
  // The length ends at the merged tick of the release.
  if (shape.separators < 3) return rescaled;
  const size_t third = shape.third + out.size() - was;
  const NumberField ticks_field = field_after(out, third);
  const NumberField beats_field = field_before(out, third);
  const int64_t ticks = whole_number(field_value(out, ticks_field));
  const int64_t beats = whole_number(field_value(out, beats_field));
  const int64_t own_length = beats * timebase_ + ticks;
  if (beats < 0 || ticks < 0 || placed->own_tick + own_length > kFarthestTick) {
    if (ticks > 0) {
      replace_field(out, ticks_field, zero_padded(rescaled_tick(ticks, timebase_, reference_), 3));
    }
    return rescaled;
  }
  const int64_t length =
      merged_tick_from(placed->meter, placed->own_tick + own_length) - placed->merged_tick;
  rescaled.latest_tick += length;
  if (length - beats * reference_ >= 0) {
    // As written: the beats, and ticks that make up the rest (0 stays as it stands).
    const int64_t rest = length - beats * reference_;
    if (rest != 0 || ticks != 0) replace_field(out, ticks_field, zero_padded(rest, 3));
  } else {
    // Shorter than its beats at the merged timebase, where rounding met a meter's start.
    replace_field(out, ticks_field, zero_padded(length % reference_, 3));
    replace_field(out, beats_field, blank_padded(length / reference_, 3));
  }
  return rescaled;
}

}  // namespace quon
