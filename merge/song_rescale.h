// A song taken from its own timebase to the merged file's: the one rule by which its ticks are
// rescaled, and the rewriting of its position lines by that rule.
//
// Every tick of a song goes through merged_tick(), the start of an event and the release of a
// note alike: a tick is rescaled from the start of the song's meter it lies in, and each meter
// starts where its own start is rescaled to. So the bar lines of the song stay bar lines, the
// ticks keep their order (events that shared a tick still share one, and no two others meet),
// and a song that compiles alone compiles within a merge.
//
// The bars of the merged file are those the merger counts at the merged timebase: the song's
// meters at their rescaled ticks, of which only those whose beat is a whole number of ticks
// there move the bars. Where that differs from the song's own bars (a meter of 1/128 has no
// whole beat at timebase 360 and has one at 480; 5/8 has one at 480 and none at 1137), the lines
// from that meter on are placed in the merged bars.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "merge/song_meters.h"

namespace quon {

// `ticks` at `timebase` as ticks at `reference_timebase`: ticks × reference ÷ timebase to the
// nearest whole tick, halves to the even one, computed exactly. For 0 to 2^40 ticks and
// timebases of 1 to 32767.
int64_t rescaled_tick(int64_t ticks, int timebase, int reference_timebase);

// The meter a song without one that counts starts in, as slgc writes it.
inline constexpr std::string_view kDefaultMeterLine = "1|1|000 @BEAT 4/4 default";

class SongRescale {
 public:
  SongRescale(int timebase, int reference_timebase);

  // A meter of the song's first track at its own tick, in the order of the track: learnt before
  // any tick is rescaled.
  void learn_meter(int64_t tick, int64_t numerator, int64_t denominator);
  // The same from each line of the song's first track (leading blanks removed, without its
  // header and end) in the order of the text: its @BEAT lines, each placed by those before it.
  void learn_first_track_line(std::string_view line);

  // The tick in the merged file, from the song's start, of a tick of the song's own (0 to 2^40).
  int64_t merged_tick(int64_t tick) const;

  // Where a line written at measure|beat|tick of the song's own bars is written in the merged
  // bars (before its measures are raised by the songs before it): where the bars agree, at its
  // measure and beat, the tick making up the rest; else placed anew in the merged bars, a line
  // written past the end of its bar at the end of the bar before, and a meter that moves the
  // merged bars (`moves_merged_bars`) by the meters before it. Nothing for a position that no
  // bars can place (a measure or beat below 1, a tick below 0 or beyond any song).
  std::optional<BarPosition> merged_position(int64_t measure, int64_t beat, int64_t tick,
                                             bool moves_merged_bars) const;
  // The length in merged ticks of a note that starts at `tick` of the song's own and lasts
  // `length` of its ticks: up to the merged tick of its release.
  int64_t merged_length(int64_t tick, int64_t length) const;

  // What rescaling a line came to: the measure number written, and the latest merged tick the
  // line reaches (its position, or the release of its note; 0 when no bars could place it).
  struct RescaledLine {
    int32_t measure = 0;
    int64_t latest_tick = 0;
  };
  // A position line of the song as it is to be written at the merged timebase, into `out`: its
  // position at the merged tick and its length (the ticks after a third separator) ending at
  // the merged tick of its release; the rest of the line is kept.
  RescaledLine rescale_position_line(std::string_view line, std::string& out) const;

  // Whether the song's bars and the merged ones differ somewhere: its lines from there on are
  // placed anew in the merged bars, and the song's last measure is the one it ends in there.
  bool bars_differ() const;
  // The measure of the merged bars that a song ending at `tick` ends in: an end on a bar line
  // ends the bar before it, as slgc writes an end of track on a bar line.
  int64_t last_measure_ending_at(int64_t tick) const;

  // Whether the song's bars begin with a meter of its own that does not move the bars at the
  // merged timebase. The merged file would then go on in the meter of the song before it; the
  // song starts in 4/4 instead, as slgc writes a file whose meter at its start does not count
  // (kDefaultMeterLine, before the song's own lines of its first track).
  bool needs_default_meter() const { return own_meter_at_start_ && !merged_meter_at_start_; }

  // The song's bars at its own timebase and at the merged one.
  const SongMeters& own_bars() const { return own_; }
  const SongMeters& merged_bars() const { return merged_; }

 private:
  // A meter of the song's own bars: where it starts, in its ticks and measures and in the merged
  // file, and its beats (of its own ticks and of the merged ones, those whole where the bars
  // agree). The first is the 4/4 at tick 0.
  struct MeterStart {
    int64_t own_tick;
    int64_t merged_tick;
    int64_t measure;
    int64_t beats;
    int64_t own_beat;
    int64_t merged_beat;
  };
  // A position placed: where it is written, its tick of the song's own and the merged one, and the
  // meter of its own bars that it lies in.
  struct Placed {
    BarPosition position;
    int64_t own_tick;
    int64_t merged_tick;
    size_t meter;
  };
  std::optional<Placed> place(int64_t measure, int64_t beat, int64_t tick,
                              bool moves_merged_bars) const;
  size_t meter_of_tick(int64_t tick) const;
  size_t meter_of_measure(int64_t measure) const;
  // The merged tick of `tick`, which lies in meter `from` or after it.
  int64_t merged_tick_from(size_t from, int64_t tick) const;
  // The fields of a line that no bars can place (a measure or beat below 1, a tick beyond any
  // song), rescaled one by one.
  RescaledLine rescale_fields(std::string_view line, std::string& out) const;

  int timebase_;
  int reference_;
  SongMeters own_;
  SongMeters merged_;
  std::vector<MeterStart> starts_;  // in order, the first at tick 0
  // Where the last tick and measure were found: the lines of a track come in time order. Only a
  // place to start looking, so threads that share the rescale may each move it.
  struct Hint {
    mutable std::atomic<size_t> meter{0};
    Hint() = default;
    Hint(const Hint& other) : meter(other.meter.load(std::memory_order_relaxed)) {}
    Hint& operator=(const Hint& other) {
      meter.store(other.meter.load(std::memory_order_relaxed), std::memory_order_relaxed);
      return *this;
    }
  };
  Hint tick_hint_;
  Hint measure_hint_;
  // From this tick of the song's own on, its bars and the merged ones differ.
  int64_t bars_differ_from_;
  // A meter at the song's start moves the bars: at its own timebase, at the merged one.
  bool own_meter_at_start_ = false;
  bool merged_meter_at_start_ = false;
};

}  // namespace quon
