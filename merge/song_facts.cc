/*
 * Gathers one song's facts in a single pass over its lines, keeping only running state. Each
 * position line becomes a tick through the meters met so far, so track 1, the one track whose
 * @BEAT lines count, has to come before the others. Channel events then move the ends and the
 * counts of struck keys. Those counts are kept per track and added to the song's when the next
 * track starts or at the finish, so the sounding list is filled only by the last call.
 */
#include "merge/song_facts.h"

#include <algorithm>

namespace quon {

namespace {

constexpr int kKeys = 128;

// Channels count from 1 and keys from 0: channel 10, key 36 is slot 9 * 128 + 36 = 1188 of 2048.
size_t note_slot(int channel, int key) {
  return static_cast<size_t>((channel - 1) * kKeys + key);
}

std::string_view skip_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The next blank-separated word of `text`, which loses it.
std::string_view next_word(std::string_view& text) {
  text = skip_blanks(text);
  size_t end = 0;
  while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
  std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

int64_t whole_value(std::string_view line, NumberField field) {
  return whole_number(field_value(line, field));
}

}  // namespace

int SongFacts::sounding_count() const {
  int count = 0;
  for (const SoundingNote& note : sounding) count += note.count;
  return count;
}

SongFactGatherer::SongFactGatherer(SongFacts& facts, int timebase)
    : facts_(facts), timebase_(timebase) {
  facts_ = SongFacts{};
  facts_.meters = SongMeters(timebase);
}

// Tracks are counted apart so that a note-off in one cannot end a note struck in another. The
// track's table is zeroed while it is added, ready for the next track.
void SongFactGatherer::fold_track() {
  if (!track_counted_) return;
  track_counted_ = false;
  if (song_sounding_.empty()) song_sounding_.assign(track_sounding_.size(), 0);
  for (size_t i = 0; i < track_sounding_.size(); ++i) {
    song_sounding_[i] += track_sounding_[i];
    track_sounding_[i] = 0;
  }
}

// Neither a channel hint nor an open title carries over into the next track.
void SongFactGatherer::start_track(int track) {
  fold_track();
  track_ = track;
  hint_channel_ = 0;
  in_title_ = false;
}

void SongFactGatherer::finish() {
  fold_track();
  facts_.sounding.clear();
  if (song_sounding_.empty()) return;
  for (int channel = 1; channel <= 16; ++channel) {
    for (int key = 0; key < kKeys; ++key) {
      if (int count = song_sounding_[note_slot(channel, key)]; count > 0) {
        facts_.sounding.push_back({channel, key, count});
      }
    }
  }
}

void SongFactGatherer::line(std::string_view line) {
  if (in_title_) {
    // Continuation lines carry no position, so they must be caught before the position test below
    // drops them.
    if (!line.empty() && line.front() == '+') {
      facts_.title_lines.emplace_back(line);
      return;
    }
    in_title_ = false;
  }
  int64_t fields[3];
  size_t after = 0;
  if (!position_fields(line, fields, after)) return;
  const int64_t measure = fields[0];
  const int64_t beat = fields[1];
  const int64_t tick = facts_.meters.tick_of(measure, beat, fields[2]);
  facts_.end_tick = std::max(facts_.end_tick, tick);

  std::string_view event = skip_blanks(line.substr(after));
  int channel = 0;
  if (!event.empty() && event.front() != '@') {
    channel = channel_mark(line);
    if (channel != 0) event = skip_blanks(event.substr(event.find(':') + 1));
  }
  if (channel == 0 && !event.empty() && event.front() == '@') {
    if (starts_with_word(event, "@ch")) {
      const int hinted = whole_number(leading_number(event.substr(3)));
      // A number outside 1 to 16 clears the hint, and later events without a mark are then passed
      // over.
      hint_channel_ = hinted >= 1 && hinted <= 16 ? hinted : 0;
    } else if (track_ == 1 && starts_with_word(event, "@beat")) {
      MeterData meter;
      if (read_meter(event.substr(5), meter) &&
          SongMeters::moves_bars(timebase_, meter.numerator, meter.denominator)) {
        facts_.meters.apply(tick, meter.numerator, meter.denominator);
        if (tick == 0 && measure == 1 && beat == 1) facts_.opens_with_meter = true;
      }
    } else if (track_ == 1 && !facts_.has_title() && starts_with_word(event, "@name")) {
      facts_.title_lines.emplace_back(event.substr(5));
      in_title_ = true;
    }
    return;
  }
  if (channel == 0) channel = hint_channel_;
  if (channel == 0) return;
  // The event is a tail of the line, so the difference in sizes is its index there.
  channel_event(line, line.size() - event.size(), channel, event, tick);
}

void SongFactGatherer::channel_event(std::string_view line, size_t event_at, int channel,
                                     std::string_view event, int64_t tick) {
  // Set before the note test, so a channel with only controllers counts as used.
  facts_.channels |= uint32_t{1} << channel;
  std::string_view rest = event;
  const std::string_view keyword = next_word(rest);
  const bool note = starts_with_word(keyword, "note");
  const bool on = starts_with_word(keyword, "on");
  const bool off = starts_with_word(keyword, "off");
  if (!note && !on && !off) return;
  int key = 0;
  const bool known_key = key_number(next_word(rest), key);
  int64_t release = tick;
  // A channel event holds no text: the length's "|" is the first after the event's start.
  if (const size_t bar = line.find('|', event_at); note && bar != std::string_view::npos) {
    // Beats here are quarters whatever the meter: "2|120" at timebase 480 adds 2 * 480 + 120 =
    // 1080 ticks.
    release += whole_value(line, field_before(line, bar)) * timebase_ +
               whole_value(line, field_after(line, bar));
    facts_.end_tick = std::max(facts_.end_tick, release);
  }
  facts_.last_release = std::max(facts_.last_release, release);
  // A NOTE carries its own length, so it never enters the sounding counts.
  if (!known_key || note) return;
  if (track_sounding_.empty()) track_sounding_.assign(16 * kKeys, 0);
  track_counted_ = true;
  int& sounding = track_sounding_[note_slot(channel, key)];
  // A note-on with velocity 0 acts as a release.
  const bool struck = on && whole_number(leading_number(rest)) > 0;
  if (struck) {
    ++sounding;
  } else if (sounding > 0) {
    --sounding;  // a release of nothing sounding releases nothing
  }
}

}  // namespace quon
