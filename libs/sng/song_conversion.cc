#include "libs/sng/song_conversion.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "libs/converter/event_list.h"
#include "libs/converter/smf_assembly.h"
#include "libs/sng/part_playing.h"

namespace sng {
namespace {

using converter::EventList;
using converter::Report;

constexpr int kRhythmChannel = 9;   // MIDI channel 10
constexpr int kLongestTempo = 480;  // quarter notes a minute
// The lead-in lasts at least this long, so that the setup has time before the song.
constexpr int64_t kShortestLeadIn = 2 * kTimebase;

// Where the setup's messages go in the lead-in: the resets first, each given time to take.
constexpr int64_t kGmSystemOnTick = 0;
constexpr int64_t kGsResetTick = 12;
constexpr int64_t kRhythmChannelTick = 24;  // and 2 ticks apart after it
constexpr int64_t kPartSetupTick = 72;

int bpm_of(int value, int base_tempo) {
  return std::clamp(value * base_tempo / 64, 1, kLongestTempo);
}

// A GS data set of one byte, its Roland checksum computed.
std::vector<uint8_t> gs_data_set(uint8_t a1, uint8_t a2, uint8_t a3, uint8_t value) {
  const int sum = a1 + a2 + a3 + value;
  const uint8_t checksum = static_cast<uint8_t>((128 - sum % 128) % 128);
  return {0xF0, 0x41, 0x10, 0x42, 0x12, a1, a2, a3, value, checksum, 0xF7};
}

// The GS part a MIDI channel is on: channel 10 is block 0, channels 1-9 blocks 1-9, 11-16 A-F.
uint8_t gs_block(int channel) {
  if (channel == kRhythmChannel) return 0;
  return static_cast<uint8_t>(channel < kRhythmChannel ? channel + 1 : channel);
}

// The lead-in: the first bar, or as many of it as make the shortest lead-in.
int64_t lead_in_length(const Song& song) {
  const int64_t bar = song.bars.empty() ? 4 * kTimebase : song.bars.front().length;
  int64_t length = bar;
  while (length < kShortestLeadIn) length += bar;
  return length;
}

// What the playing of part `number` passed over or changed, in one warning.
void warn_counts(int number, const PartCounts& c, Report& report) {
  std::vector<std::string> said;
  auto count = [&](int n, const char* one, const char* many) {
    if (n > 0) said.push_back(std::to_string(n) + " " + (n == 1 ? one : many));
  };
  count(c.unknown_notes, "note record of no key passed over", "note records of no key passed over");
  count(c.unknown_controls, "controller record not understood passed over",
        "controller records not understood passed over");
  count(c.out_of_range, "note transposed out of the keys left out",
        "notes transposed out of the keys left out");
  count(c.loud, "velocity above 127 taken as 127", "velocities above 127 taken as 127");
  count(c.lonely_ties, "tie with no note to continue passed over",
        "ties with no note to continue passed over");
  if (said.empty()) return;
  std::string text = "part " + std::to_string(number) + ": ";
  for (size_t i = 0; i < said.size(); ++i) text += (i == 0 ? "" : ", ") + said[i];
  report.warn(text);
}

}  // namespace

bool convert_song(const Song& song, const ConversionOptions& options, std::string& smf,
                  Report& report) {
  const int64_t start = options.lead_in ? lead_in_length(song) : 0;
  const bool resets = options.setup && options.lead_in;

  // The parts first: the song ends where the last of them does.
  converter::SmfAssembly assembly;
  size_t records = 0;
  for (const Part& part : song.parts) records += part.notes.size() + part.controls.size();
  assembly.reserve(records);  // a record's bytes are about what its events become
  EventList events;           // one part's at a time, its room kept for the next
  EventList conductor;
  int tracks = 0;
  int64_t end = start;
  for (const Bar& bar : song.bars) end += bar.length;
  int rhythm_channels = 0;
  for (const Part& part : song.parts) {
    events.clear();
    PartSetting setting;
    setting.channel = (part.number - 1) & 15;
    setting.transpose = part.rhythm ? 0 : song.transpose;
    setting.start = start;
    setting.version = song.version;
    // The name first, before anything at its tick.
    if (!part.name.empty()) events.meta(0, converter::kMetaTrackName, part.name);
    if (options.setup) {
      const int64_t at = options.lead_in ? kPartSetupTick : 0;
      // Bank 127 is the MT-32 tone map of GS; program 128 of a drum channel the CM-64 set.
      if (part.module == Module::kLa) events.channel(at, 0xB0 | setting.channel, 0, 127);
      if (part.module == Module::kLaRhythm) events.channel(at, 0xC0 | setting.channel, 127, 0);
    }
    PartCounts counts;
    play_part(part, setting, events, counts);
    warn_counts(part.number, counts, report);
    if (!counts.any) continue;
    if (resets && part.module != Module::kUnknown &&
        part.rhythm != (setting.channel == kRhythmChannel)) {
      // "Use for rhythm part" of the GS part on this channel: drum map 1, or off.
      conductor.sysex(kRhythmChannelTick + 2 * rhythm_channels++,
                      gs_data_set(0x40, static_cast<uint8_t>(0x10 | gs_block(setting.channel)),
                                  0x15, part.rhythm ? 1 : 0));
    }
    end = std::max(end, counts.end);
    const std::string failure =
        "part " + std::to_string(part.number) + " holds events too far apart for a MIDI file";
    if (events.overflowed()) return report.fail(failure);
    if (!assembly.add_track(events.finish(static_cast<uint32_t>(counts.end)), failure, report)) {
      return false;
    }
    ++tracks;
  }
  if (tracks == 0) return report.fail("no part of it plays anything");

  // The conductor: the title, the meters of the lead-in and the bars, the tempo, the setup.
  if (!song.title.empty()) conductor.meta(0, converter::kMetaTrackName, song.title);
  Bar meter = song.bars.empty() ? Bar{} : song.bars.front();
  conductor.time_signature(0, meter.numerator, meter.denominator);
  int64_t bar_tick = start;
  for (const Bar& bar : song.bars) {
    if (bar.numerator != meter.numerator || bar.denominator != meter.denominator) {
      conductor.time_signature(bar_tick, bar.numerator, bar.denominator);
      meter = bar;
    }
    bar_tick += bar.length;
  }
  // The tempo: the first record's from the start of the lead-in, then each change where its
  // record stands; of the records at one tick (those of no step before another) the last counts.
  int written = 0;
  int64_t t = 0;
  for (size_t r = 0; r < song.tempo.size(); ++r) {
    const TempoRecord& record = song.tempo[r];
    if (record.step == 0 && r + 1 < song.tempo.size()) continue;
    const int bpm = bpm_of(record.value, song.base_tempo);
    const int64_t tick = t == 0 ? 0 : start + t;
    if (bpm != written && tick < end) {
      conductor.tempo(tick, converter::tempo_microseconds(bpm));
      written = bpm;
    }
    t += record.step;
  }
  if (written == 0) {
    report.warn("no tempo stream is found; the base tempo " + std::to_string(song.base_tempo) +
                " is taken");
    conductor.tempo(0, converter::tempo_microseconds(song.base_tempo));
  }
  if (resets) {
    conductor.sysex(kGmSystemOnTick, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    conductor.sysex(kGsResetTick, gs_data_set(0x40, 0x00, 0x7F, 0x00));
  }
  return assembly.finish(
      conductor.finish(static_cast<uint32_t>(std::min<int64_t>(end, slg::kMaxTick))), kTimebase,
      "the conductor track holds events too far apart for a MIDI file", smf, report);
}

}  // namespace sng
