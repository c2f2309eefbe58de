#include "libs/rcp/song_conversion.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "libs/converter/fade_out.h"
#include "libs/converter/smf_assembly.h"
#include "libs/rcp/control_files.h"
#include "libs/rcp/event_list.h"
#include "libs/rcp/meter_rebuild.h"
#include "libs/rcp/record_step.h"
#include "libs/rcp/setup_measure.h"
#include "libs/rcp/tempo_map.h"
#include "libs/rcp/text_field.h"
#include "libs/rcp/track_conversion.h"

namespace rcp {
namespace {

constexpr int kDefaultTempo = 120;

bool is_power_of_two(int n) {
  return n > 0 && (n & (n - 1)) == 0;
}

// The header's meter, or 4/4 where it names none an SMF can hold.
Meter header_meter(const Song& song, Report& report) {
  if (song.beat_numerator >= 1 && is_power_of_two(song.beat_denominator) &&
      song.beat_denominator <= 64) {
    return {song.beat_numerator, song.beat_denominator};
  }
  report.warn("the header's meter " + std::to_string(song.beat_numerator) + "/" +
              std::to_string(song.beat_denominator) + " is no time signature; 4/4 is taken");
  return {};
}

// The meters of the measures from `start` on, each where it changes; the first at `start` may
// stand in place of the header's.
std::vector<std::pair<int64_t, Meter>> rebuilt_meters(const std::vector<int64_t>& lengths,
                                                      int timebase, int64_t start, Meter meter,
                                                      Report& report) {
  std::vector<std::pair<int64_t, Meter>> meters;
  int64_t at = start;
  for (size_t m = 0; m < lengths.size(); ++m) {
    Meter next;
    if (!meter_for(lengths[m], timebase, meter, next)) {
      report.warn("measure " + std::to_string(m + 1) + " is " + std::to_string(lengths[m]) +
                  " ticks long, which no time signature gives; the bar lines after it move");
      break;
    }
    if (!(next == meter)) meters.push_back({at, next});
    meter = next;
    at += lengths[m];
  }
  return meters;
}

// Whether the tracks that play lie on more than one port, so that each must name its own.
bool ports_differ(const Song& song) {
  int port = -1;
  for (const Track& t : song.tracks) {
    if (t.channel < 0) continue;
    if (port >= 0 && t.channel / 16 != port) return true;
    port = t.channel / 16;
  }
  return false;
}

// The tick at which the record at `at` of a track's played order starts.
int64_t tick_of(const Track& track, FileFormat format, const std::vector<uint32_t>& played,
                int64_t at, int64_t start) {
  int64_t tick = start + track.step_shift;
  for (int64_t k = 0; k < at && k < static_cast<int64_t>(played.size()); ++k) {
    const uint32_t index = played[static_cast<size_t>(k)];
    if (index != kAddedMeasureEnd) tick += played_step(track.records[index], format);
  }
  return tick;
}

// Where the song's bars start, the setup measure's first and the song's from `start` on.
std::vector<int64_t> bar_starts(const std::vector<int64_t>& lengths, int64_t start) {
  std::vector<int64_t> starts = {0};
  if (start > 0) starts.push_back(start);
  int64_t at = start;
  for (int64_t length : lengths) {
    at += length;
    starts.push_back(at);
  }
  return starts;
}

}  // namespace

bool convert_song(const Song& song, const ConversionOptions& options,
                  const ControlFileReader& read_control_file, std::string& smf, Report& report) {
  if (song.timebase < 1 || song.timebase > 0x7FFF) {
    return report.fail("its timebase " + std::to_string(song.timebase) +
                       " cannot be written in a MIDI file");
  }
  int tempo = song.tempo;
  if (tempo <= 0) {
    report.warn("the header's tempo is 0; " + std::to_string(kDefaultTempo) + " is taken");
    tempo = kDefaultTempo;
  }
  std::vector<SetupMessage> setup_messages;
  if (options.control_files) {
    setup_messages = control_file_messages(song, read_control_file, report);
  }

  // Every track is played out first to find where the measures end, muted ones too.
  PlayingBudget budget;
  std::vector<std::vector<uint32_t>> played(song.tracks.size());
  std::vector<int64_t> endless_ends(song.tracks.size(), -1);
  std::vector<std::vector<int64_t>> lengths;
  size_t total = 0;
  for (size_t t = 0; t < song.tracks.size(); ++t) {
    if (!expand_track(song.tracks[t], song.format, song.timebase, static_cast<int>(t + 1),
                      options.limits, budget, played[t], endless_ends[t], report)) {
      return false;
    }
    lengths.push_back(measure_lengths(song.tracks[t], song.format, played[t]));
    total += played[t].size();
  }
  const Meter first = header_meter(song, report);
  // The song starts after the setup measure, where there is one.
  const SetupMeasure setup =
      lay_out_setup(std::move(setup_messages), song.timebase, first, tempo_microseconds(tempo));
  const int64_t start = setup.length;
  const std::vector<int64_t> agreed = agreed_measure_lengths(lengths);
  auto meters = rebuilt_meters(agreed, song.timebase, start, first, report);

  // With a fade the song ends where the last pass of its first loop without end ends, the latest
  // of the tracks that play.
  std::optional<converter::FadeOut> fade;
  if (options.fade_bars > 0) {
    int64_t endless_end = -1;
    for (size_t t = 0; t < song.tracks.size(); ++t) {
      if ((song.tracks[t].muted && !options.keep_muted) || endless_ends[t] < 0) continue;
      endless_end = std::max(
          endless_end, tick_of(song.tracks[t], song.format, played[t], endless_ends[t], start));
    }
    if (endless_end < 0) {
      report.warn("it has no loop without end, so --fade changes nothing");
    } else {
      fade = converter::fade_over_bars(bar_starts(agreed, start), endless_end, options.fade_bars,
                                       song.timebase);
    }
  }

  // The conductor: title, memo, the first meter and key, then what the tracks add.
  Conductor conductor;
  if (std::string title = trimmed(song.title); !title.empty()) {
    conductor.events.meta(0, kMetaTrackName, title);
  }
  bool memo = std::any_of(song.memo_lines.begin(), song.memo_lines.end(),
                          [](const std::string& line) { return !is_blank(line); });
  if (memo) {
    for (const std::string& line : song.memo_lines) conductor.events.meta(0, kMetaText, line);
  }
  if (meters.empty() || meters.front().first != 0) {
    conductor.events.time_signature(0, first.numerator, first.denominator);
  }
  for (const auto& [tick, meter] : meters) {
    conductor.events.time_signature(tick, meter.numerator, meter.denominator);
  }
  conductor.events.meta(0, kMetaKeySignature, key_signature_data(song.key));

  // The tracks that play, each into its chunk as soon as it is made.
  TrackSetting setting;
  setting.start = start;
  setting.port_meta = ports_differ(song);
  converter::SmfAssembly assembly;
  assembly.reserve(total * 6);  // about what a played record becomes
  EventList events;             // one track's at a time, its room kept for the next
  // Each track into its chunk, faded and cut first where the song ends with a fade.
  auto add_track = [&](const slg::Track& made, const std::string& failure) {
    return fade ? assembly.add_track(converter::faded_track(made, *fade), failure, report)
                : assembly.add_track(made, failure, report);
  };
  if (setup.length > 0) {
    if (!add_track(write_setup_track(setup, setting.port_meta, events),
                   "the setup track cannot be written")) {
      return false;
    }
  }
  int64_t end = start;
  for (size_t t = 0; t < song.tracks.size(); ++t) {
    const Track& track = song.tracks[t];
    setting.number = static_cast<int>(t + 1);
    if (track.muted && !options.keep_muted) continue;
    if (played[t].size() <= 1) continue;  // nothing but its end
    events.clear();
    events.reserve(std::min<size_t>(played[t].size() * 2, size_t{1} << 20));
    int64_t track_end = 0;
    if (!convert_track(song, track, played[t], setting, events, conductor, track_end, report)) {
      return false;
    }
    end = std::max(end, track_end);
    if (!add_track(events.finish(static_cast<uint32_t>(std::max<int64_t>(track_end, 0))),
                   "track " + std::to_string(setting.number) +
                       " holds events too far apart for a MIDI file")) {
      return false;
    }
    std::vector<uint32_t>().swap(played[t]);
  }
  if (fade) end = fade->end;
  // Tempo last, so that at a tick it follows the conductor's other events.
  if (!add_tempo_events(tempo, song.timebase, conductor.tempo_changes, end, {start, setup.tempo},
                        options.limits, budget, conductor.events, report)) {
    return false;
  }

  const slg::Track& made = conductor.events.finish(static_cast<uint32_t>(end));
  const std::string failure = "the conductor track cannot be written";
  if (fade) {
    return assembly.finish(converter::faded_track(made, *fade), song.timebase, failure, smf,
                           report);
  }
  return assembly.finish(made, song.timebase, failure, smf, report);
}

}  // namespace rcp
