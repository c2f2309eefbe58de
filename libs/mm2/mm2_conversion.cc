/*
 * Plays an MM2 song of sixteen tracks and a rhythm part into a Standard MIDI File. play() reads
 * the meter and tempo from the header, and find_sections then sets the byte range of each section.
 * The tracks are played in order and the rhythm part after them, each through the one out_ that
 * keep() ends, hands to output_ and clears. The parts share one count of records, and the tempo
 * changes of all tracks gather in tempos_, from which the conductor is made at the end.
 */
#include "libs/mm2/mm2_conversion.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "libs/converter/byte_view.h"
#include "libs/mm2/bar_lengths.h"
#include "libs/mm2/conductor.h"
#include "libs/mm2/passed_over.h"
#include "libs/mm2/played_track.h"
#include "libs/mm2/song_output.h"

namespace mm2 {
namespace {

constexpr int kSections = 18;  // 16 tracks, the rhythm order, the rhythm patterns
constexpr int kRhythmOrder = 16;
constexpr int kRhythmPatternsSection = 17;
constexpr size_t kSectionEnds = 0x200;
constexpr size_t kVelocityTable = 0xD32;
constexpr int kTimebase = 48;
constexpr int kDefaultTempo = 120;

using converter::hex;
using converter::Report;

// Byte offsets in the file, `end` not included; a section whose begin equals its end is empty.
struct Section {
  size_t begin = 0;
  size_t end = 0;
};

// `at` counts ticks from the start of the pattern; `strength` is 0 to 7, an index into the
// header's velocity table.
struct Hit {
  int64_t at;
  uint8_t key;
  uint8_t strength;
};

// Converts one song. The counters and tempos build up during play() and are not reset, so an
// object serves once.
class Mm2Player {
 public:
  Mm2Player(std::string_view bytes, const ReadOptions& options, std::string& smf, Report& report)
      : in_(bytes),
        options_(options),
        smf_(smf),
        report_(report),
        output_(options, kTimebase, report) {}
  bool play();

 private:
  uint8_t at(size_t offset) const { return static_cast<uint8_t>(in_.u8(offset)); }
  void find_sections();
  // The channel, volume and pan of section `i` at the start of its track.
  void start_of_part(int i, PlayedTrack& out);
  bool play_track(int t);
  bool play_rhythm();
  // The warning for a part (`name`) stopped where the song's records run out, `before` of them
  // played by the parts before it; `where` says where it stops when some of it played.
  void warn_budget_used(const std::string& name, uint64_t before, const std::string& where);
  std::vector<std::vector<Hit>> read_patterns(PassedOver& passed);
  bool keep(size_t events_before, const std::string& name, int64_t end);

  converter::ByteView in_;
  const ReadOptions& options_;
  std::string& smf_;
  Report& report_;
  SongOutput output_;
  PlayedTrack out_;  // one track at a time, its room kept for the next
  std::array<Section, kSections> sections_;
  Meter meter_;
  int tempo_ = kDefaultTempo;
  std::vector<TempoPoint> tempos_;
  // The latest end of a kept part, where the conductor ends too unless a tempo change lies later.
  int64_t end_ = 0;
  // Records and rhythm hits tried so far over the whole song, held against limits.max_played.
  uint64_t played_ = 0;
  bool cut_ = false;  // the file ends inside a section
};

// Each section has a two-byte word, low byte first, that gives its end in units of 16 bytes past
// the header; it begins where the one before it ended. A word of 3 thus puts the end 48 bytes past
// the header.
void Mm2Player::find_sections() {
  size_t begin = kMm2HeaderSize;
  std::vector<int> cut;
  for (int k = 0; k < kSections; ++k) {
    const size_t word = at(kSectionEnds + 2 * static_cast<size_t>(k)) |
                        size_t{at(kSectionEnds + 2 * static_cast<size_t>(k) + 1)} << 8;
    size_t end = kMm2HeaderSize + 16 * word;
    if (end < begin) {
      report_.warn("section " + std::to_string(k + 1) + " ends before it begins; it is left empty");
      // Keeps the offsets from going backwards: the next section begins at the same place.
      end = begin;
    }
    if (end > in_.size()) {
      cut.push_back(k);
      end = std::max(begin, in_.size());
    }
    sections_[static_cast<size_t>(k)] = {std::min(begin, in_.size()), end};
    begin = end;
  }
  if (cut.empty()) return;
  cut_ = true;
  // A section cut short is left out, and so is every one after it.
  if (cut.front() < kRhythmOrder) {
    std::vector<int> tracks;
    for (int k = cut.front(); k < kRhythmOrder; ++k) tracks.push_back(k + 1);
    report_.warn(converter::cut_short_warning("track", "tracks", tracks, kRhythmOrder, in_.size()) +
                 ", and so is the rhythm part");
  } else {
    report_.warn("the file ends at byte " + std::to_string(in_.size()) +
                 ", inside the rhythm part: it is left out");
  }
  // A section after the first cut one may have a smaller word and so not be listed in `cut`; this
  // loop empties it all the same.
  for (int k = cut.front(); k < kSections; ++k) {
    sections_[static_cast<size_t>(k)].begin = sections_[static_cast<size_t>(k)].end;
  }
}

// A byte of 0x80 or more is no controller value, so nothing is sent for it. The callers count
// events from after this call, so these settings alone do not make a track.
void Mm2Player::start_of_part(int i, PlayedTrack& out) {
  const size_t k = static_cast<size_t>(i);
  const int channel = at(0x1A9 + k) & 0x0F;
  const int volume = at(0x1BA + k), pan = at(0x1ED + k);
  if (volume < 0x80) out.channel_message(0xB0 | channel, 7, volume);
  if (pan < 0x80) out.channel_message(0xB0 | channel, 10, pan);
}

// `events_before` is the count once the opening settings were written. A part that added nothing
// since is dropped without failing the song, and out_ is cleared either way so that the next part
// starts empty.
bool Mm2Player::keep(size_t events_before, const std::string& name, int64_t end) {
  const bool any = out_.size() > events_before;
  const slg::Track* track = nullptr;
  const bool whole = out_.finish(end, track);
  bool added = true;
  if (!whole) {
    added = report_.fail(name + " plays longer than a MIDI file can hold");
  } else if (any) {
    end_ = std::max<int64_t>(end_, track->end_tick);
    added = output_.add_track(*track, name);
  }
  out_.clear();
  return added;
}

// `before` picks the wording: at the limit already, the part played nothing; at 0, it used up the
// limit by itself; in between, it shared the limit with earlier parts.
void Mm2Player::warn_budget_used(const std::string& name, uint64_t before,
                                 const std::string& where) {
  // The bound is the song's, counted over its parts in their order.
  const std::string most = std::to_string(options_.limits.max_played);
  if (before >= options_.limits.max_played) {
    report_.warn(name + ": the parts before it played the " + most +
                 " records a song plays; it is left out");
  } else if (before == 0) {
    report_.warn(name + ": it holds more than the " + most + " records a song plays; " + where);
  } else {
    report_.warn(name + ": with the parts before it, it holds more than the " + most +
                 " records a song plays; " + where);
  }
}

// Reads notes of 8 bytes and other records of 4. The second byte is normally a step, the ticks
// until the next record. A false result comes from keep() and stops the whole song.
bool Mm2Player::play_track(int t) {
  const Section s = sections_[static_cast<size_t>(t)];
  if (s.begin >= s.end) return true;
  const std::string name = "track " + std::to_string(t + 1);
  PlayedTrack& out = out_;
  out.reserve((s.end - s.begin) / 4);
  PassedOver passed;
  const int channel = at(0x1A9 + static_cast<size_t>(t)) & 0x0F;
  start_of_part(t, out);
  const size_t events_before = out.size();
  const uint64_t played_before = played_;
  int64_t now = 0;
  size_t pos = s.begin;
  bool ended = false;
  while (pos < s.end && !ended) {
    if (played_++ >= options_.limits.max_played) {
      // The failed test raised played_ too, hence the 1 taken off: with a limit of 1000 and 990
      // played before, played_ is 1001 here and 10 were the track's own.
      warn_budget_used(
          name, played_before,
          "it is stopped after " + std::to_string(played_ - 1 - played_before) + " of its own");
      break;
    }
    const uint8_t code = at(pos);
    const size_t size = code < 0x80 ? 8 : 4;
    // A partial record is not read, so the four bytes fetched below lie inside the section.
    if (s.end - pos < size) {
      passed.count("a record cut by the end of its section is left out");
      break;
    }
    const uint8_t step = at(pos + 1), b = at(pos + 2), c = at(pos + 3);
    pos += size;
    // The clock is set before the event and the step added after it, so a record sounds at its own
    // tick and delays the next one.
    out.move_to(now);
    if (code < 0x80) {
      const int velocity = c & 0x7F;
      // With a 0 in one of the three nothing sounds, but the step still passes, so such a record
      // works as a rest.
      if (code > 0 && b > 0 && velocity > 0) out.note(channel, code, velocity, b);
      now += step;
      continue;
    }
    switch (code) {
      case 0xB0:
        if (b < 0x80 && c < 0x80) {
          out.channel_message(0xB0 | channel, b, c);
        } else {
          passed.count("a controller with a value above 127 is left out");
        }
        break;
      case 0xE0:
        if (b < 0x80 && c < 0x80) {
          out.channel_message(0xE0 | channel, b, c);
        } else {
          passed.count("a pitch bend with a value above 127 is left out");
        }
        break;
      case 0xC0:
        if (b < 0x80) {
          out.channel_message(0xC0 | channel, b, 0);
        } else {
          passed.count("a program above 127 is left out");
        }
        break;
      case 0xF0:
        if (b == 0) {
          passed.count("a tempo factor of 0 is passed over");
        } else {
          // A factor of 64 is the header's tempo: at 120, a b of 32 gives 60 quarter notes a
          // minute. A change found in one track holds for the whole song.
          tempos_.push_back({now, quarter_microseconds(int64_t{tempo_} * b, 64)});
        }
        break;
      // Here the second byte names the record and is no step, so the `continue` below keeps it off
      // the clock; FC would otherwise add 252 ticks.
      case 0xFF:
        if (step == 0xFC) {
          ended = true;
        } else {
          passed.count("the record " + hex(code) + " " + hex(step) + " is not known; passed over");
        }
        continue;  // takes no time
      // The step of an unknown record still counts, so that the records after it keep their place
      // in time.
      default:
        passed.count("the record " + hex(code) + " is not known; passed over");
        break;
    }
    now += step;
  }
  out.move_to(now);
  passed.tell(name, report_);
  return keep(events_before, name, now);
}

// Splits the section into patterns: FF F9 begins one and sets its clock back to 0, FF FC ends the
// list. The rhythm order names patterns by their position here, so one without hits still takes
// its place.
std::vector<std::vector<Hit>> Mm2Player::read_patterns(PassedOver& passed) {
  std::vector<std::vector<Hit>> patterns;
  const Section s = sections_[kRhythmPatternsSection];
  int64_t now = 0;
  for (size_t pos = s.begin; pos + 4 <= s.end; pos += 4) {
    const uint8_t code = at(pos), b1 = at(pos + 1), b3 = at(pos + 3);
    if (code == 0xFF) {
      if (b1 == 0xFC) break;
      if (b1 == 0xF9) {
        patterns.emplace_back();
        now = 0;
      } else {
        passed.count("the pattern record " + hex(code) + " " + hex(b1) +
                     " is not known; passed over");
      }
      continue;
    }
    if (code >= 0x80) {
      passed.count("the pattern record " + hex(code) + " is not known; passed over");
      continue;
    }
    if (patterns.empty()) {
      passed.count("a pattern record before the first pattern begins is left out");
      continue;
    }
    // Time moves by these records alone, so hits that follow each other without one between fall
    // on the same tick.
    if (code == 0) {
      now += b1;
      continue;
    }
    if (b3 < 1 || b3 > 8) {
      passed.count("a hit of strength " + std::to_string(b3) + " (not 1 to 8) is left out");
      continue;
    }
    patterns.back().push_back({now, code, static_cast<uint8_t>(b3 - 1)});
  }
  return patterns;
}

// Lays the patterns end to end, one bar for each 4-byte record of the order, whose first byte is
// the pattern's index. Each bar has the length of the header's meter, 192 ticks in 4/4.
bool Mm2Player::play_rhythm() {
  const Section order = sections_[kRhythmOrder];
  if (order.begin >= order.end) return true;
  PassedOver passed;
  const std::vector<std::vector<Hit>> patterns = read_patterns(passed);
  PlayedTrack& out = out_;
  out.meta(converter::kMetaTrackName, "Rhythm");
  const int channel = at(0x1A9 + kRhythmOrder) & 0x0F;
  start_of_part(kRhythmOrder, out);
  const size_t events_before = out.size();
  const int64_t bar = bar_ticks(meter_, kTimebase);
  const uint64_t played_before = played_;
  int64_t bar_start = 0;
  int bar_number = 1;
  // The bar moves on in the loop header, so the `continue` for a missing pattern still leaves a
  // bar of silence.
  for (size_t pos = order.begin; pos + 4 <= order.end; pos += 4, bar_start += bar, ++bar_number) {
    const uint8_t index = at(pos);
    if (index == 0xFF && at(pos + 1) == 0xFC) break;
    if (index >= patterns.size()) {
      passed.count("a bar names pattern " + std::to_string(index) +
                   ", which it does not have; the bar is left empty");
      continue;
    }
    for (const Hit& hit : patterns[index]) {
      if (played_++ >= options_.limits.max_played) {
        warn_budget_used("the rhythm part", played_before,
                         "it is stopped in bar " + std::to_string(bar_number));
        // Ends the outer loop as well. Its step still runs once, so the part ends after the bar it
        // was stopped in.
        pos = order.end;
        break;
      }
      // In 3/4 a bar is 144 ticks, so a hit at 144 or later would land in the next bar.
      if (hit.at >= bar) {
        passed.count("a hit past the end of its bar is left out");
        continue;
      }
      const int velocity = at(kVelocityTable + hit.strength) & 0x7F;
      if (velocity == 0) {
        passed.count("a hit of a strength whose velocity is 0 is left out");
        continue;
      }
      out.move_to(bar_start + hit.at);
      out.note(channel, hit.key, velocity, 1);
    }
  }
  passed.tell("the rhythm part", report_);
  return keep(events_before, "the rhythm part", bar_start);
}

// The meter and tempo must be settled before the parts are played: play_rhythm takes its bar from
// meter_, and play_track scales its tempo factors from tempo_. The conductor has to wait until the
// parts have filled tempos_ and end_.
bool Mm2Player::play() {
  if (in_.size() < kMm2HeaderSize) {
    return report_.fail("the file is cut in its header (" + std::to_string(in_.size()) +
                        " bytes of an MM2 song's " + std::to_string(kMm2HeaderSize) + ")");
  }
  const int n = at(0x194), d = at(0x195);
  meter_.numerator = n >= 1 && n <= 32 ? n : 4;
  // d & (d - 1) is 0 just for powers of two, the denominators a time signature meta can hold.
  meter_.denominator = d >= 1 && d <= 64 && (d & (d - 1)) == 0 ? d : 4;
  if (meter_.numerator != n || meter_.denominator != d) {
    report_.warn("the header's meter " + std::to_string(n) + "/" + std::to_string(d) +
                 " is read as " + std::to_string(meter_.numerator) + "/" +
                 std::to_string(meter_.denominator));
  }
  tempo_ = at(0x196);
  if (tempo_ < 10) {
    report_.warn("the header's tempo " + std::to_string(tempo_) + " is below 10; " +
                 std::to_string(kDefaultTempo) + " is taken");
    tempo_ = kDefaultTempo;
  }
  find_sections();
  output_.set_endless_end(-1, {});
  output_.reserve(in_.size());  // an 8-byte note becomes about as much
  for (int t = 0; t < kRhythmOrder; ++t) {
    if (!play_track(t)) return false;
  }
  if (!play_rhythm()) return false;
  // A whole file in which nothing plays still gives its conductor; a cut one is refused.
  if (cut_ && output_.tracks_added() == 0) return report_.fail(std::string(kCutBeforeAnyTrack));
  ConductorPlan plan;
  plan.meters.push_back({0, meter_});
  plan.tempos.push_back({0, quarter_microseconds(tempo_, 1)});
  std::stable_sort(tempos_.begin(), tempos_.end(),
                   [](const TempoPoint& a, const TempoPoint& b) { return a.tick < b.tick; });
  // These stand after the header's tempo, so a change at tick 0 replaces it: make_conductor keeps
  // the last point of a tick. Where two tracks change the tempo at one tick, the later track wins
  // in the same way.
  plan.tempos.insert(plan.tempos.end(), tempos_.begin(), tempos_.end());
  converter::EventList conductor;
  return output_.finish(make_conductor(plan, end_, conductor), smf_);
}

}  // namespace

bool convert_mm2(std::string_view bytes, const ReadOptions& options, std::string& smf,
                 Report& report) {
  return Mm2Player(bytes, options, smf, report).play();
}

}  // namespace mm2
