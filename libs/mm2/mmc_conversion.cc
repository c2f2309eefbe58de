/*
 * Plays a parsed MMC song out into a Standard MIDI File. `play()` first settles the time base,
 * tempo and meter, then unfolds each track's repeats and jumps into an order of played records and
 * measures its bars. From those lengths and the rhythm patterns' it makes one grid of bar starts,
 * on which the tracks and then the rhythm part are written. The conductor track comes last,
 * because the tempo records, the song's key and its end are gathered while the others play. One
 * budget of played records is shared by the score reading and the rhythm hits.
 */
#include "libs/mm2/mmc_conversion.h"

#include <algorithm>
#include <optional>
#include <string>

#include "libs/converter/event_list.h"
#include "libs/mm2/conductor.h"
#include "libs/mm2/played_track.h"
#include "libs/mm2/score_reading.h"
#include "libs/mm2/song_output.h"

namespace mm2 {
namespace {

constexpr int kRhythmTimebase = 48;  // of the rhythm patterns' timings and gates
constexpr int kDefaultTempo = 120;

using converter::hex;
using converter::Report;

// Turns a record into what the score reader needs to know of it. What is no mark, such as a note,
// gives an empty item, so that items and records keep the same indexes.
ScoreItem score_item(const MmcRecord& r) {
  switch (r.code) {
    case kMmcBarLine:
      return {Mark::kBarLine};
    case kMmcRepeatStart:
      return {Mark::kRepeatStart};
    case kMmcRepeatEnd:
      return {Mark::kRepeatEnd, r.a};
    case kMmcScoreMark: {
      static constexpr Mark kMarks[] = {Mark::kDalSegno, Mark::kSegno,       Mark::kToCoda,
                                        Mark::kCoda,     Mark::kFirstEnding, Mark::kSecondEnding,
                                        Mark::kFine};
      // Mark numbers from 7 up lie outside the table and get the empty item; if such a record is
      // played, `record()` tells of it.
      if (r.a < 7) return {kMarks[r.a]};
      return {};
    }
    default:
      return {};
  }
}

// The ticks a played record lasts: its step byte, for notes, rests and the channel commands.
int64_t step_of(const MmcRecord& r) {
  // Codes below 0x80 are notes and rests, the code being the key.
  if (r.code < 0x80) return r.a;
  switch (r.code) {
    case kMmcProgram:
    case kMmcPressure:
    case kMmcControl:
    case kMmcKeyPressure:
    case kMmcBend:
    case kMmcChannel:
    case kMmcTempo:
      return r.a;
    default:
      // The other codes use `a` for something else, such as the number of an exclusive message or
      // of a score mark; counted as ticks it would shift all that follows in the bar.
      return 0;
  }
}

// What one track comes to once its score is read. `score.played` holds indexes into the track's
// own records, found by `number`; the place in `readings_` will not do, since empty tracks have no
// reading.
struct TrackReading {
  int number = 0;  // from 1
  ScoreReading score;
  std::vector<int64_t> bar_lengths;  // of its played bars, when it has bar lines
};

// A tempo change as found while a track plays. The value stays raw, because `conductor_track()`
// decides by the options whether it is beats a minute or a factor.
struct TempoRecord {
  int64_t tick;
  int value;
};

// Where each played bar starts, by the agreed lengths; bars past them start at their end.
class BarGrid {
 public:
  // Lengths of 192 and 144 give the starts 0, 192 and 336: one more start than bars, the last
  // being the end of the grid. Bar 5 of that grid would start at 336 as well.
  explicit BarGrid(const std::vector<int64_t>& lengths) : starts_(lengths.size() + 1, 0) {
    for (size_t j = 0; j < lengths.size(); ++j) starts_[j + 1] = starts_[j] + lengths[j];
  }
  int64_t start(size_t bar) const { return starts_[std::min(bar, starts_.size() - 1)]; }
  const std::vector<int64_t>& starts() const { return starts_; }

 private:
  std::vector<int64_t> starts_;
};

// Plays one song and is used once: the readings, rhythm bars, tempo records and budget pile up and
// are not reset. The file, options, output and report are held by reference and must outlive it.
class MmcPlayer {
 public:
  MmcPlayer(const MmcFile& file, const ReadOptions& options, std::string& smf, Report& report)
      : file_(file), options_(options), smf_(smf), report_(report) {}
  bool play();

 private:
  void read_tracks();
  void lay_out_rhythm_bars();
  int64_t pattern_length(const RhythmPattern* pattern, int number) const;
  const RhythmPattern* pattern_of(uint32_t source_bar, int& number) const;
  int64_t tick_of(const TrackReading& reading, int64_t played) const;
  int64_t endless_end() const;
  bool play_track(const TrackReading& reading);
  bool play_rhythm();
  void record(const MmcRecord& r, int& channel, PlayedTrack& out, PassedOver& passed);
  bool keep(const std::string& name, int64_t end);
  const slg::Track& conductor_track();

  const MmcFile& file_;
  const ReadOptions& options_;
  std::string& smf_;
  Report& report_;
  // Made in `play()`, since it needs the time base, which is known after the header is checked.
  std::optional<SongOutput> output_;
  PlayedTrack out_;  // one track at a time, its room kept for the next
  converter::EventList conductor_;
  int timebase_ = 48;
  int tempo_ = kDefaultTempo;
  Meter meter_;
  PlayingBudget budget_;
  std::vector<TrackReading> readings_;
  const TrackReading* lead_ = nullptr;  // whose bars the rhythm follows
  std::vector<uint32_t> rhythm_bars_;   // the rhythm track's entry for each played bar
  std::vector<int64_t> rhythm_lengths_;
  std::vector<int64_t> agreed_;
  std::optional<BarGrid> grid_;
  std::vector<TempoRecord> tempo_records_;
  // The first valid key among the tracks played, in track order; tracks that differ from it write
  // their own key signature.
  std::optional<int> conductor_key_;
  // The furthest end of the tracks kept so far; `play()` stretches it to the grid's end or
  // replaces it by the end of the fade.
  int64_t end_ = 0;
};

// Reads the score of each track that has records and, where it has bar lines, adds up the steps of
// each played bar. These lengths are the tracks' say in the common grid, so this comes before the
// grid and before any event is written.
void MmcPlayer::read_tracks() {
  std::vector<ScoreItem> items;
  for (size_t t = 0; t < file_.tracks.size(); ++t) {
    const std::vector<MmcRecord>& records = file_.tracks[t];
    if (records.empty()) continue;
    TrackReading& reading = readings_.emplace_back();
    reading.number = static_cast<int>(t + 1);
    items.clear();
    items.reserve(records.size());
    for (const MmcRecord& r : records) items.push_back(score_item(r));
    PassedOver notes;
    read_score(items, options_.limits, budget_, reading.score, notes);
    notes.tell("track " + std::to_string(reading.number), report_);
    if (reading.score.has_bar_lines) {
      const ScoreReading& s = reading.score;
      for (size_t j = 0; j < s.bars.size(); ++j) {
        // A bar runs to the beginning of the next one, the last to the end of the played order.
        const size_t end = j + 1 < s.bars.size() ? s.bars[j + 1].begin : s.played.size();
        int64_t length = 0;
        for (size_t k = s.bars[j].begin; k < end; ++k) length += step_of(records[s.played[k]]);
        reading.bar_lengths.push_back(length);
      }
    }
    // The first track with jumps leads and later ones do not replace it. With none, `lead_` stays
    // null and the rhythm goes through its entries in order.
    if (lead_ == nullptr && reading.score.has_jumps) lead_ = &reading;
  }
  // `lead_` points into `readings_`, which was given its room first and no longer grows.
}

// Patterns are numbered from 1, so an entry of 3 gives `patterns[2]`. When null comes back,
// `number` tells why: 0 is an empty bar or one past the order, anything else a pattern the file
// does not have.
const RhythmPattern* MmcPlayer::pattern_of(uint32_t source_bar, int& number) const {
  const MmcRhythm& rhythm = file_.rhythm;
  number = source_bar < rhythm.order.size() ? rhythm.order[source_bar] : 0;
  if (number < 1 || number > static_cast<int>(rhythm.patterns.size())) return nullptr;
  return &rhythm.patterns[static_cast<size_t>(number - 1)];
}

// Takes the pattern's own length, else the rhythm part's length for that number, else a bar of the
// header's meter. Stored lengths count 48 to a quarter note: 144 at a time base of 96 is 288
// ticks. `number` must be the one `pattern_of()` gave with the pattern, as it indexes the table of
// lengths.
int64_t MmcPlayer::pattern_length(const RhythmPattern* pattern, int number) const {
  int length = 0;
  if (pattern != nullptr) {
    length = pattern->length;
    if (length == 0) length = file_.rhythm.lengths[static_cast<size_t>(number - 1)];
  }
  if (length == 0) return bar_ticks(meter_, timebase_);
  return int64_t{length} * timebase_ / kRhythmTimebase;
}

// The rhythm track has an entry for each bar of the file: the bars as the leading track plays
// them, then on from the furthest it reached where the rhythm track is longer.
void MmcPlayer::lay_out_rhythm_bars() {
  const MmcRhythm& rhythm = file_.rhythm;
  if (!rhythm.present || rhythm.order.empty()) return;
  uint32_t next = 0;
  if (lead_ != nullptr) {
    for (const PlayedBar& bar : lead_->score.bars) {
      rhythm_bars_.push_back(bar.source_bar);
      // If the lead plays bars 0 1 0 1 2 and the order has five entries, `next` ends at 3 and the
      // rhythm plays 0 1 0 1 2 3 4.
      next = std::max(next, bar.source_bar + 1);
    }
  }
  for (; next < rhythm.order.size(); ++next) rhythm_bars_.push_back(next);
  // Bars without an entry are dropped at the end alone. In the middle they must stay, since the
  // index in `rhythm_bars_` is the number of the played bar on the grid.
  while (!rhythm_bars_.empty() && rhythm_bars_.back() >= rhythm.order.size()) {
    rhythm_bars_.pop_back();
  }
  for (uint32_t source : rhythm_bars_) {
    int number = 0;
    const RhythmPattern* pattern = pattern_of(source, number);
    // A bar without a pattern gets 0 and is not skipped, which keeps the lengths in step with
    // `rhythm_bars_`.
    rhythm_lengths_.push_back(pattern != nullptr ? pattern_length(pattern, number) : 0);
  }
}

// Ends the track being built in `out_` at tick `end`, hands it to the output and empties `out_`
// for the next one. The order matters: `track` is set by `out_`, so it is used before the
// clearing. A false result stops the whole song.
bool MmcPlayer::keep(const std::string& name, int64_t end) {
  const slg::Track* track = nullptr;
  if (!out_.finish(end, track))
    return report_.fail(name + " plays longer than a MIDI file can hold");
  end_ = std::max<int64_t>(end_, track->end_tick);
  const bool added = output_->add_track(*track, name);
  out_.clear();
  return added;
}

// The tick at which the record at `played` of a track's played order starts.
int64_t MmcPlayer::tick_of(const TrackReading& reading, int64_t played) const {
  const std::vector<MmcRecord>& records = file_.tracks[static_cast<size_t>(reading.number - 1)];
  const ScoreReading& s = reading.score;
  // Finds the last bar that begins at or before `played`, then adds the steps of the records in
  // between. If that bar begins at record 10 and tick 336, record 12 starts at 336 plus the steps
  // of 10 and 11.
  size_t bar = 0;
  while (bar + 1 < s.bars.size() && s.bars[bar + 1].begin <= played) ++bar;
  // A track without bar lines is not laid on the grid, so its ticks are counted from its first
  // record, as `play_track()` does.
  int64_t tick = s.has_bar_lines ? grid_->start(bar) : 0;
  for (size_t k = s.has_bar_lines ? s.bars[bar].begin : 0; static_cast<int64_t>(k) < played; ++k) {
    tick += step_of(records[s.played[k]]);
  }
  return tick;
}

// Where the last pass of the first repeat without end ends, the latest of the tracks'.
int64_t MmcPlayer::endless_end() const {
  // Stays -1 when no track has such a repeat. The tracks' ends are compared as ticks, since their
  // record indexes have nothing in common.
  int64_t end = -1;
  for (const TrackReading& r : readings_) {
    if (r.score.endless_end >= 0) end = std::max(end, tick_of(r, r.score.endless_end));
  }
  return end;
}

// Writes one record at the tick `out` stands at, so the caller moves it there first. `channel` is
// changed in place and holds for the rest of the track. What cannot be played is counted in
// `passed` and told once the track is done.
void MmcPlayer::record(const MmcRecord& r, int& channel, PlayedTrack& out, PassedOver& passed) {
  // A MIDI data byte has seven bits; a larger value would be taken for a status byte and spoil the
  // events after it.
  auto seven_bit = [&](int a, int b) {
    if (a < 0x80 && b < 0x80) return true;
    passed.count("a command " + hex(r.code) + " with a value above 127 is left out");
    return false;
  };
  if (r.code < 0x80) {
    // Tested before the velocity, so that a rest is not counted as a note of velocity 0.
    if (r.b == 0) return;  // a rest
    int velocity = r.c;
    // In MIDI a note-on of velocity 0 means note-off, so it cannot stand for a silent note.
    if (velocity == 0) {
      passed.count("a note of velocity 0 is left out");
      return;
    }
    if (velocity > 127) {
      passed.count("a velocity above 127 is played as 127");
      velocity = 127;
    }
    // `b` is how long the note sounds; the way to the next record is `a`, which `step_of()` gives,
    // so notes may overlap or leave a gap.
    out.note(channel, r.code, velocity, r.b);
    return;
  }
  switch (r.code) {
    case kMmcProgram:
      if (seven_bit(r.b, 0)) out.channel_message(0xC0 | channel, r.b, 0);
      return;
    case kMmcPressure:
      if (seven_bit(r.b, 0)) out.channel_message(0xD0 | channel, r.b, 0);
      return;
    case kMmcControl:
      if (seven_bit(r.b, r.c)) out.channel_message(0xB0 | channel, r.b, r.c);
      return;
    case kMmcKeyPressure:
      if (seven_bit(r.b, r.c)) out.channel_message(0xA0 | channel, r.b, r.c);
      return;
    case kMmcBend:
      if (seven_bit(r.b, r.c)) out.channel_message(0xE0 | channel, r.b, r.c);
      return;
    case kMmcChannel:
      // Channels count from 0 in the file and from 1 in the message: 20 is played on 4 and told as
      // 5.
      if (r.b > 15)
        passed.count("a channel change to " + std::to_string(r.b) + " is read as one to " +
                     std::to_string((r.b & 15) + 1));
      channel = r.b & 0x0F;
      return;
    case kMmcTempo:
      // Kept for the conductor track, where the tempos of all tracks meet; the track itself gets
      // no event.
      tempo_records_.push_back({out.now(), r.b});
      return;
    case kMmcExclusive:
      passed.count("exclusive message " + std::to_string(r.a) +
                   " is left out (where a song keeps its data is not known)");
      return;
    case kMmcScoreMark:
      passed.count("the score mark " + hex(r.code) + " " + hex(r.a) + " is not known; passed over");
      return;
    default:
      passed.count("the record code " + hex(r.code) + " is not known; passed over");
      return;
  }
}

// Writes the played records of one track. With bar lines, each bar begins at its tick on the grid,
// whatever its own steps add up to; without them the steps simply run on from 0.
bool MmcPlayer::play_track(const TrackReading& reading) {
  const std::vector<MmcRecord>& records = file_.tracks[static_cast<size_t>(reading.number - 1)];
  const ScoreReading& s = reading.score;
  const size_t t = static_cast<size_t>(reading.number - 1);
  const std::string name = "track " + std::to_string(reading.number);
  PlayedTrack& out = out_;
  // Room for a note's two events for each record, up to about four million, so that a long played
  // order does not claim memory without bound.
  out.reserve(std::min<size_t>(s.played.size() * 2, size_t{1} << 22));
  if (!file_.comments[t].empty()) out.meta(converter::kMetaTrackName, file_.comments[t]);
  int sharps = 0;
  if (mmc_key_sharps(file_.keys[t], sharps)) {
    if (!conductor_key_) {
      conductor_key_ = sharps;
    } else if (*conductor_key_ != sharps) {
      out.meta(converter::kMetaKeySignature, key_signature_data(sharps));
    }
  } else {
    report_.warn(name + ": its key byte " + hex(file_.keys[t]) + " names no key");
  }
  // Taken after the name and key signature, so that these do not count as something played.
  const size_t events_before = out.size();
  int channel = file_.channels[t];
  PassedOver passed;
  const bool aligned = s.has_bar_lines;
  int64_t now = 0;
  for (size_t j = 0; j < s.bars.size(); ++j) {
    const size_t end = j + 1 < s.bars.size() ? s.bars[j + 1].begin : s.played.size();
    // Set and not added to: where the grid gives a bar 192 ticks and this track fills 144, the
    // next bar still starts with the other tracks'.
    if (aligned) now = grid_->start(j);
    for (size_t k = s.bars[j].begin; k < end; ++k) {
      const MmcRecord& r = records[s.played[k]];
      out.move_to(now);
      record(r, channel, out, passed);
      now += step_of(r);
    }
  }
  // Takes in the step of the last record, so a rest at the end lengthens the track.
  out.move_to(now);
  passed.tell(name, report_);
  // Drops a track whose score plays no record at all. One that holds nothing but rests is kept,
  // with its length.
  if (out.size() == events_before && s.played.empty()) {
    out.clear();
    return true;
  }
  return keep(name, now);
}

// Writes the rhythm part bar by bar from its patterns, bar `j` starting at the grid's bar `j`. A
// song without rhythm, or one whose patterns give no hit, succeeds without adding a track.
bool MmcPlayer::play_rhythm() {
  const MmcRhythm& rhythm = file_.rhythm;
  if (rhythm_bars_.empty()) return true;
  PlayedTrack& out = out_;
  out.meta(converter::kMetaTrackName, "Rhythm");
  const size_t events_before = out.size();
  PassedOver passed;
  std::vector<RhythmHit> hits;
  for (size_t j = 0; j < rhythm_bars_.size(); ++j) {
    int number = 0;
    const RhythmPattern* pattern = pattern_of(rhythm_bars_[j], number);
    if (pattern == nullptr) {
      // Entry 0 is a bar left empty on purpose and needs no warning.
      if (number != 0) {
        passed.count("a bar names pattern " + std::to_string(number) +
                     ", which it does not have; the bar is left empty");
      }
      continue;
    }
    const int64_t length = pattern_length(pattern, number);
    // A copy, since the file is read-only here. The stable sort keeps hits of equal timing in the
    // file's order, and `hits` lives outside the loop to reuse its room.
    hits = pattern->hits;
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RhythmHit& a, const RhythmHit& b) { return a.timing < b.timing; });
    for (const RhythmHit& hit : hits) {
      // Counted before the checks below, so hits that are left out use up the budget too.
      if (budget_.played++ >= options_.limits.max_played) {
        // Its bars are the lead track's, bounded already: what ran out is the song's budget.
        report_.warn("the song's work budget was used up; the rhythm part is stopped at bar " +
                     std::to_string(j + 1));
        // The `break` leaves the inner loop alone; this ends the outer one as well. What was
        // written before is still kept below.
        j = rhythm_bars_.size();
        break;
      }
      // Timings count 48 to a quarter note: 36 at a time base of 96 is tick 72 of the bar.
      const int64_t at = int64_t{hit.timing} * timebase_ / kRhythmTimebase;
      // A hit exactly at the length would already sound in the next bar.
      if (at >= length) {
        passed.count("a hit after its pattern's end is left out");
        continue;
      }
      const int velocity = rhythm.velocities[hit.strength] & 0x7F;
      if (velocity == 0) {
        passed.count("a hit of a strength whose velocity is 0 is left out");
        continue;
      }
      // A gate of 0 still sounds for one tick; others are scaled like the timings, 3 becoming 6 at
      // a time base of 96.
      const int gate = rhythm.gates[hit.instrument];
      out.move_to(grid_->start(j) + at);
      out.note(rhythm.channel, rhythm.notes[hit.instrument] & 0x7F, velocity,
               gate == 0 ? 1 : int64_t{gate} * timebase_ / kRhythmTimebase);
    }
  }
  passed.tell("the rhythm part", report_);
  if (out.size() == events_before) {
    out.clear();
    return true;
  }
  return keep("the rhythm part", grid_->start(rhythm_bars_.size()));
}

// Gathers title, meters, key and tempos for the first track. It needs `end_`, `conductor_key_` and
// `tempo_records_` complete, so it runs after all tracks are played.
const slg::Track& MmcPlayer::conductor_track() {
  ConductorPlan plan;
  plan.title = file_.title;
  plan.meters.push_back({0, meter_});
  Meter current = meter_;
  bool warned = false;
  for (size_t j = 0; j < agreed_.size(); ++j) {
    Meter next;
    // A length that no time signature gives leaves the current meter standing, and the first such
    // bar alone is told.
    if (!meter_for(agreed_[j], timebase_, current, next)) {
      if (!warned) {
        report_.warn("bar " + std::to_string(j + 1) + " is " + std::to_string(agreed_[j]) +
                     " ticks long, which no time signature gives; the bar lines after it move");
        warned = true;
      }
      continue;
    }
    // Written where the meter changes, so a run of equal bars gives one time signature.
    if (!(next == current)) plan.meters.push_back({grid_->start(j), next});
    current = next;
  }
  plan.key = conductor_key_.value_or(0);
  plan.tempos.push_back({0, quarter_microseconds(tempo_, 1)});
  // The records were gathered track after track and are not in order of time. Being stable, the
  // sort leaves those at the same tick in track order.
  std::stable_sort(tempo_records_.begin(), tempo_records_.end(),
                   [](const TempoRecord& a, const TempoRecord& b) { return a.tick < b.tick; });
  int64_t slowest = INT64_MAX, fastest = 0;
  bool ignored = false;
  for (const TempoRecord& r : tempo_records_) {
    if (r.value == 0) {
      ignored = true;
      continue;
    }
    // Beats a minute, in 64ths for the factor.
    const int64_t bpm64 = options_.fa_tempo == FaTempo::kBeatsPerMinute ? int64_t{r.value} * 64
                                                                        : int64_t{tempo_} * r.value;
    // With a header tempo of 120, a record of 32 read as a factor is 120 * 32 / 64 = 60 beats a
    // minute; read as beats a minute it is 32.
    plan.tempos.push_back({r.tick, quarter_microseconds(bpm64, 64)});
    slowest = std::min(slowest, bpm64 / 64);
    fastest = std::max(fastest, bpm64 / 64);
  }
  if (ignored) report_.warn("a tempo record of 0 is passed over");
  // If all records were 0, `slowest` and `fastest` keep their starting values and neither bound is
  // passed.
  if (!tempo_records_.empty() && (slowest < 20 || fastest > 300)) {
    const bool bpm = options_.fa_tempo == FaTempo::kBeatsPerMinute;
    report_.warn(std::string("its tempo records, read as ") +
                 (bpm ? "beats a minute" : "factors of the header's tempo") +
                 ", give tempos from " + std::to_string(slowest) + " to " +
                 std::to_string(fastest) + "; --fa-tempo=" + (bpm ? "factor" : "bpm") +
                 " reads them the other way");
  }
  return make_conductor(plan, end_, conductor_);
}

// Runs the steps in the order their data needs: readings, rhythm bars, grid, tracks, rhythm,
// conductor. False means that the song failed and `smf` is not to be used.
bool MmcPlayer::play() {
  timebase_ = file_.timebase;
  if (timebase_ == 0) {
    report_.warn("the header's time base is 0; 48 is taken");
    timebase_ = 48;
  }
  tempo_ = file_.tempo;
  if (tempo_ == 0) {
    report_.warn("the header's tempo is 0; " + std::to_string(kDefaultTempo) + " is taken");
    tempo_ = kDefaultTempo;
  }
  const int n = file_.numerator, d = file_.denominator;
  if (converter::is_time_signature(n, d)) {
    meter_ = {n, d};
  } else {
    report_.warn("the header's meter " + std::to_string(n) + "/" + std::to_string(d) +
                 " is no time signature; 4/4 is taken");
  }
  // Keeps the readings from moving while they are added; `lead_` would otherwise point at freed
  // memory.
  readings_.reserve(file_.tracks.size());
  read_tracks();
  lay_out_rhythm_bars();
  std::vector<std::vector<int64_t>> lengths;
  for (const TrackReading& r : readings_) {
    // Tracks without bar lines have no lengths and so no say in the grid.
    if (!r.bar_lengths.empty()) lengths.push_back(r.bar_lengths);
  }
  agreed_ = agreed_bar_lengths(lengths, rhythm_lengths_, bar_ticks(meter_, timebase_));
  // From here on `grid_` has a value; `endless_end()`, `play_track()` and `play_rhythm()` read it
  // without a check.
  grid_.emplace(agreed_);
  output_.emplace(options_, timebase_, report_);
  output_->set_endless_end(endless_end(), grid_->starts());
  // A played record is mostly a note: two events of three or four bytes.
  output_->reserve(std::min<uint64_t>(budget_.played * 7, uint64_t{1} << 30));
  for (const TrackReading& r : readings_) {
    if (!play_track(r)) return false;
  }
  if (!play_rhythm()) return false;
  // A cut file may still give its whole tracks; it fails when not one was added.
  if (file_.cut && output_->tracks_added() == 0) {
    return report_.fail(std::string(kCutBeforeAnyTrack));
  }
  // The song lasts at least to the end of its last bar, but the end of a fade takes precedence,
  // even if it comes earlier.
  end_ = std::max(end_, grid_->starts().back());
  if (std::optional<int64_t> fade_end = output_->fade_end()) end_ = *fade_end;
  return output_->finish(conductor_track(), smf_);
}

}  // namespace

// The high bit chooses flats and the low seven bits count them: 0x83 is -3. Keys past seven
// accidentals are turned into their equals: 8 flats become 4 sharps (12 - 8), 8 sharps become 4
// flats (8 - 12), and 12 sharps become 0. For a code that names no key, such as 0x80, the result
// is false and `sharps` is left as it was.
bool mmc_key_sharps(uint8_t code, int& sharps) {
  const int n = code & 0x7F;
  if ((code & 0x80) != 0) {
    if (n < 1 || n > 8) return false;
    sharps = n <= 7 ? -n : 12 - n;
    return true;
  }
  if (n > 12) return false;
  sharps = n <= 7 ? n : n - 12;
  return true;
}

// A new player for each song, as its state serves a single run.
bool convert_mmc(const MmcFile& file, const ReadOptions& options, std::string& smf,
                 Report& report) {
  return MmcPlayer(file, options, smf, report).play();
}

}  // namespace mm2
