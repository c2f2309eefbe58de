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
    : timebase_(timebase),
      reference_(reference_timebase),
      own_(timebase),
      merged_(reference_timebase),
      starts_{{0, 0}},
      bars_differ_from_(std::numeric_limits<int64_t>::max()) {}

int64_t SongRescale::merged_tick(int64_t tick) const {
  // Lines come mostly in time order: most ticks lie in the last meter.
  auto start = starts_.end() - 1;
  if (tick < start->own_tick) {
    start = std::upper_bound(starts_.begin(), starts_.end(), tick,
                             [](int64_t t, const MeterStart& m) { return t < m.own_tick; });
    if (start != starts_.begin()) --start;
  }
  return start->merged_tick + rescaled_tick(tick - start->own_tick, timebase_, reference_);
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
    // A second meter at one tick replaces the first, as in the bars.
    if (tick <= starts_.back().own_tick) {
      starts_.back() = {tick, merged};
    } else {
      starts_.push_back({tick, merged});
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

std::optional<BarPosition> SongRescale::merged_position(int64_t measure, int64_t beat, int64_t tick,
                                                        bool moves_merged_bars) const {
  if (measure < 1 || beat < 1 || tick < 0) return std::nullopt;
  const int64_t own_tick = own_.tick_of(measure, beat, tick);
  if (own_tick > kFarthestTick) return std::nullopt;
  const int64_t at = merged_tick(own_tick);
  // Where the bars agree, the measure and beat stay as written and the tick makes up the rest.
  const int64_t beat_start = merged_.tick_of(measure, beat, 0);
  if (own_tick < bars_differ_from_ && at >= beat_start) {
    return BarPosition{measure, beat, at - beat_start};
  }
  // Placed in the merged bars as the merger places the lines: a line written past the end of its
  // bar (what stands at the end of a track on a bar line) at the end of the bar before, a meter by
  // the meters before it, any other line inside its bar.
  if (own_tick >= own_.tick_of(measure + 1, 1, 0) && merged_.starts_bar(at)) {
    return merged_.end_of_bar_before(at);
  }
  if (moves_merged_bars) return merged_.position_before_meter(at);
  return merged_.position_of(at);
}

int64_t SongRescale::merged_length(int64_t tick, int64_t length) const {
  return merged_tick(tick + length) - merged_tick(tick);
}

SongRescale::RescaledLine SongRescale::rescale_position_line(std::string_view line,
                                                             std::string& out) const {
  int64_t fields[3];
  size_t after = 0;
  MeterData meter;
  const bool placed = position_fields(line, fields, after);
  const bool moves_merged_bars =
      placed && meter_of(line, after, meter) &&
      SongMeters::moves_bars(reference_, meter.numerator, meter.denominator);
  const std::optional<BarPosition> position =
      placed ? merged_position(fields[0], fields[1], fields[2], moves_merged_bars) : std::nullopt;
  if (!position) return rescale_fields(line, out);
  const int64_t tick = own_.tick_of(fields[0], fields[1], fields[2]);
  RescaledLine rescaled;
  rescaled.measure = static_cast<int32_t>(std::min<int64_t>(position->measure, INT32_MAX));
  rescaled.latest_tick = merged_tick(tick);
  out.assign(line);
  const NumberField tick_field = field_after(out, separator_index(out, 2));
  if (position->measure == fields[0] && position->beat == fields[1]) {
    // The measure and beat as written; a tick of 0 stays as it stands.
    if (position->tick != 0 || fields[2] != 0) {
      replace_field(out, tick_field, zero_padded(position->tick, 3));
    }
  } else {
    out.replace(0, std::min(tick_field.end, out.size()),
                plain_number(position->measure) + "|" + plain_number(position->beat) + "|" +
                    zero_padded(position->tick, 3));
  }
  // The length ends at the merged tick of the release.
  const size_t third = separator_index(out, 3);
  if (third == std::string::npos) return rescaled;
  const NumberField ticks_field = field_after(out, third);
  const NumberField beats_field = field_before(out, third);
  const int64_t ticks = whole_number(field_value(out, ticks_field));
  const int64_t beats = whole_number(field_value(out, beats_field));
  const int64_t own_length = beats * timebase_ + ticks;
  if (beats < 0 || ticks < 0 || tick + own_length > kFarthestTick) {
    if (ticks > 0) {
      replace_field(out, ticks_field, zero_padded(rescaled_tick(ticks, timebase_, reference_), 3));
    }
    return rescaled;
  }
  const int64_t length = merged_length(tick, own_length);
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
