#include "libs/slg/tests/random_smf.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "libs/slg/smf_writer.h"

namespace slg_testing {
namespace {

using slg::append_number;

// Status and data as in a track, without running status; channel messages are kept inline so
// that benchmark files of millions of events build quickly.
struct RawEvent {
  uint32_t tick;
  int rank;      // order among the events of its tick: lower first, then as added
  uint8_t size;  // of `small`, or 0 when `large` holds the bytes
  uint8_t small[3];
  std::vector<uint8_t> large;
  const uint8_t* data() const { return size > 0 ? small : large.data(); }
  size_t length() const { return size > 0 ? size : large.size(); }
};

// One track being built: events in any order, written sorted (stable) by tick and rank.
class TrackBuilder {
 public:
  explicit TrackBuilder(Random& random) : random_(random) {}

  void add(uint32_t tick, std::vector<uint8_t> bytes) {
    events_.push_back({tick, 0, 0, {0, 0, 0}, std::move(bytes)});
  }

  // A channel message; a rank below 0 puts it before what was added at its tick, above after.
  void channel(uint32_t tick, uint8_t status, uint8_t a, uint8_t b, int rank = 0) {
    bool one = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0;
    events_.push_back({tick, rank, static_cast<uint8_t>(one ? 2 : 3), {status, a, b}, {}});
  }

  void meta(uint32_t tick, uint8_t type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes = {0xFF, type};
    append_number(static_cast<uint32_t>(data.size()), &bytes);
    bytes.insert(bytes.end(), data.begin(), data.end());
    add(tick, bytes);
  }

  void sysex(uint32_t tick, uint8_t status, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes = {status};
    append_number(static_cast<uint32_t>(data.size()), &bytes);
    bytes.insert(bytes.end(), data.begin(), data.end());
    add(tick, bytes);
  }

  uint32_t last_tick() const {
    uint32_t last = 0;
    for (const RawEvent& e : events_) last = std::max(last, e.tick);
    return last;
  }

  // The MTrk chunk, with running status where the dice say so, and the events of some ticks in
  // any order (files from elsewhere keep every order there is).
  void write(uint32_t end_tick, int running_percent, int shuffle_percent, std::string* out) {
    std::stable_sort(events_.begin(), events_.end(), [](const RawEvent& a, const RawEvent& b) {
      return a.tick != b.tick ? a.tick < b.tick : a.rank < b.rank;
    });
    if (shuffle_percent > 0) {
      for (size_t start = 0, end = 0; start < events_.size(); start = end) {
        while (end < events_.size() && events_[end].tick == events_[start].tick) ++end;
        if (end - start < 2 || !random_.percent(shuffle_percent)) continue;
        for (size_t i = end - 1; i > start; --i) {
          std::swap(
              events_[i],
              events_[start + static_cast<size_t>(random_.below(static_cast<int>(i - start + 1)))]);
        }
      }
    }
    std::vector<uint8_t> body;
    uint32_t tick = 0;
    uint8_t running = 0;
    for (const RawEvent& e : events_) {
      append_number(e.tick - tick, &body);
      tick = e.tick;
      const uint8_t* bytes = e.data();
      uint8_t status = bytes[0];
      size_t from = 0;
      if (status < 0xF0) {
        if (status == running && random_.percent(running_percent)) from = 1;
        running = status;
      } else if (random_.percent(80)) {
        running = 0;  // mostly as the standard says; sometimes carried over a meta or sysex
      }
      body.insert(body.end(), bytes + from, bytes + e.length());
    }
    append_number(std::max(end_tick, tick) - tick, &body);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    out->append("MTrk");
    append_u32(static_cast<uint32_t>(body.size()), out);
    out->append(body.begin(), body.end());
  }

  static void append_u32(uint32_t v, std::string* out) {
    for (int i = 3; i >= 0; --i) out->push_back(static_cast<char>(v >> (8 * i)));
  }

 private:
  Random& random_;
  std::vector<RawEvent> events_;
};

void append_header(int format, int tracks, int timebase, std::string* out) {
  out->append("MThd");
  TrackBuilder::append_u32(6, out);
  for (int v : {format, tracks, timebase}) {
    out->push_back(static_cast<char>(v >> 8));
    out->push_back(static_cast<char>(v));
  }
}

struct Meter {
  int numerator;
  int power;
};
const Meter kMeters[] = {{4, 2}, {3, 2}, {6, 3}, {5, 3}, {2, 1}};

uint32_t measure_ticks(const Meter& m, int timebase) {
  return static_cast<uint32_t>(m.numerator * ((4 * timebase) >> m.power));
}

// Texts that test escaping: separators, "@beat", quotes, Shift-JIS with awkward second bytes
// ("ポ" 83 7C, "表" 95 5C, the ideographic space 81 40 before "beat"), half-width katakana,
// control bytes, lone lead bytes, and plain bytes of any value.
std::vector<uint8_t> random_text(Random& random, int max_length) {
  static const std::vector<std::vector<uint8_t>> kFragments = {{'a', 'b', 'c'},
                                                               {':'},
                                                               {'|'},
                                                               {'@', 'b', 'e', 'a', 't'},
                                                               {'@', 'E', 'N', 'D'},
                                                               {'"'},
                                                               {'\\'},
                                                               {' '},
                                                               {0x83, 0x7C},
                                                               {0x95, 0x5C},
                                                               {0x81, 0x40, 'B', 'e', 'a', 't'},
                                                               {0xB1, 0xB2},
                                                               {0x0D, 0x0A},
                                                               {0x09},
                                                               {0x00},
                                                               {0x82, 0xA0},
                                                               {0x81},
                                                               {0xFF},
                                                               {0x80},
                                                               {'1', '|', '2', '|'},
                                                               {'%'},
                                                               {'+'},
                                                               {';'}};
  std::vector<uint8_t> text;
  int length = random.between(0, max_length);
  while (static_cast<int>(text.size()) < length) {
    if (random.percent(20)) {
      text.push_back(static_cast<uint8_t>(random.below(256)));
    } else {
      const std::vector<uint8_t>& fragment =
          kFragments[random.below(static_cast<int>(kFragments.size()))];
      text.insert(text.end(), fragment.begin(), fragment.end());
    }
  }
  return text;
}

// Japanese track names in Shift-JIS: kana and kanji, half-width katakana, NEC's special
// characters, second bytes "|" and "\\", and both codes of characters that have two (NEC's row 13
// and the JIS symbols, NEC's and IBM's extension kanji), which UTF-8 can give back only one of.
std::vector<uint8_t> japanese_name(Random& random) {
  static const std::vector<std::vector<uint8_t>> kFragments = {
      {0x83, 0x73, 0x83, 0x41, 0x83, 0x6D},  // ピアノ
      {0x83, 0x78, 0x81, 0x5B, 0x83, 0x58},  // ベース
      {0x83, 0x68, 0x83, 0x89, 0x83, 0x80},  // ドラム
      {0x8E, 0xE5, 0x90, 0xF9, 0x97, 0xA5},  // 主旋律
      {0x8C, 0xB7, 0x8A, 0x79},              // 弦楽
      {0x89, 0xCC},                          // 歌
      {0xBC, 0xDD, 0xBE},                    // ｼﾝｾ
      {0x87, 0x40},                          // ①
      {0x95, 0x5C, 0x83, 0x7C},              // 表ポ
      {0x81, 0x40},                          // the ideographic space
      {0x81, 0xE0},                          // ≒, and NEC's ≒
      {0x87, 0x90},
      {0xFA, 0x5C},  // 纊, and NEC's selection of the same IBM kanji
      {0xED, 0x40},
      {' ', '2'},
  };
  std::vector<uint8_t> name;
  int fragments = random.between(1, 4);
  for (int i = 0; i < fragments; ++i) {
    const std::vector<uint8_t>& fragment =
        kFragments[random.below(static_cast<int>(kFragments.size()))];
    name.insert(name.end(), fragment.begin(), fragment.end());
  }
  return name;
}

std::vector<uint8_t> random_bytes(Random& random, int max_length, int max_value) {
  std::vector<uint8_t> bytes(static_cast<size_t>(random.between(0, max_length)));
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random.between(0, max_value));
  return bytes;
}

std::vector<uint8_t> tempo_data(uint32_t microseconds) {
  return {static_cast<uint8_t>(microseconds >> 16), static_cast<uint8_t>(microseconds >> 8),
          static_cast<uint8_t>(microseconds)};
}

// Meter and tempo lines, with the measure grid they make; returns the end of the song.
uint32_t add_conductor(Random& random, int timebase, uint32_t length, TrackBuilder& track) {
  uint32_t tick = 0;
  Meter meter = kMeters[0];
  bool first = true;
  while (tick < length) {
    if (first ? random.percent(75) : true) {
      meter = kMeters[random.below(5)];
      track.meta(tick, 0x58,
                 {static_cast<uint8_t>(meter.numerator), static_cast<uint8_t>(meter.power),
                  static_cast<uint8_t>(random.percent(80) ? 24 : random.below(96)), 8});
    }
    if (first ? random.percent(75) : random.percent(50)) {
      track.meta(tick, 0x51, tempo_data(static_cast<uint32_t>(random.between(250000, 1500000))));
    }
    first = false;
    // (At timebases below 4 some meters have no whole beat; they still move on.)
    uint32_t step = std::max<uint32_t>(1, measure_ticks(meter, timebase)) *
                    static_cast<uint32_t>(random.between(1, 6));
    if (random.percent(25))
      step += static_cast<uint32_t>(random.between(1, timebase));  // off a bar
    tick += step;
  }
  if (random.percent(10)) {
    // A meter whose beat is no whole number of ticks at small timebases, and one of numerator 0.
    track.meta(static_cast<uint32_t>(random.below(static_cast<int>(length) + 1)), 0x58,
               {static_cast<uint8_t>(random.between(0, 7)), 7, 24, 8});
  }
  return tick;
}

void add_metas(Random& random, uint32_t length, TrackBuilder& track) {
  auto when = [&] {
    return random.percent(40) ? 0u
                              : static_cast<uint32_t>(random.below(static_cast<int>(length) + 1));
  };
  for (uint8_t type : std::initializer_list<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                                     0x09, 0x0A, 0x0F}) {
    if (random.percent(30))
      track.meta(when(), type, random_text(random, random.percent(10) ? 700 : 40));
  }
  if (random.percent(20)) track.meta(0, 0x00, {static_cast<uint8_t>(random.below(256)), 7});
  if (random.percent(20)) track.meta(when(), 0x20, {static_cast<uint8_t>(random.below(16))});
  if (random.percent(20)) track.meta(when(), 0x21, {static_cast<uint8_t>(random.below(256))});
  if (random.percent(20)) {
    track.meta(0, 0x54,
               {static_cast<uint8_t>(random.below(24)), static_cast<uint8_t>(random.below(60)),
                static_cast<uint8_t>(random.below(60)), static_cast<uint8_t>(random.below(30)),
                static_cast<uint8_t>(random.below(100))});
  }
  if (random.percent(30)) {
    track.meta(
        when(), 0x59,
        {static_cast<uint8_t>(random.between(-7, 7)), static_cast<uint8_t>(random.below(2))});
  }
  if (random.percent(20)) track.meta(when(), 0x7F, random_bytes(random, 80, 255));
  if (random.percent(20))
    track.meta(when(), static_cast<uint8_t>(random.between(0x60, 0x7E)),
               random_bytes(random, 20, 255));
}

void add_sysex(Random& random, uint32_t length, TrackBuilder& track) {
  uint32_t tick = static_cast<uint32_t>(random.below(static_cast<int>(length) + 1));
  if (random.percent(50)) {
    std::vector<uint8_t> data = random_bytes(random, random.percent(10) ? 300 : 12, 127);
    data.push_back(0xF7);
    track.sysex(tick, 0xF0, data);
  } else {
    // Split into packets: an F0 part without its F7, then F7 packets, the last one ending in F7.
    track.sysex(tick, 0xF0, random_bytes(random, 20, 127));
    int packets = random.between(1, 3);
    for (int i = 0; i < packets; ++i) {
      tick += static_cast<uint32_t>(random.between(0, 50));
      std::vector<uint8_t> data = random_bytes(random, 20, 127);
      if (i == packets - 1) data.push_back(0xF7);
      track.sysex(tick, 0xF7, data);
    }
  }
  if (random.percent(20)) track.sysex(tick, 0xF7, {0xF8, 0xFA});  // an escape
}

// A note-off of either kind.
void add_off(Random& random, uint32_t tick, uint8_t ch, uint8_t key, int rank,
             TrackBuilder& track) {
  if (random.percent(55)) {
    track.channel(tick, 0x90 | ch, key, 0, rank);
  } else {
    track.channel(tick, 0x80 | ch, key,
                  static_cast<uint8_t>(random.percent(50) ? 64 : random.below(128)), rank);
  }
}

int before_or_after(Random& random) {
  return random.percent(50) ? -1 : 1;
}

void add_channel_events(Random& random, int timebase, uint32_t length, int channels, int count,
                        TrackBuilder& track) {
  std::vector<int> used;
  for (int i = 0; i < channels; ++i) used.push_back(random.below(16));
  std::vector<uint32_t> note_ticks = {0};  // ticks where notes start or end
  uint32_t tick = 0;
  for (int i = 0; i < count && tick <= length; ++i) {
    uint8_t ch = static_cast<uint8_t>(used[static_cast<size_t>(random.below(channels))]);
    uint8_t key = static_cast<uint8_t>(random.percent(20) ? 60 : random.below(128));
    // Controllers, programs and bends often share the tick of a note's start or end, before or
    // after it.
    uint32_t at = tick;
    int rank = 0;
    if (random.percent(35)) {
      at = note_ticks[static_cast<size_t>(random.below(static_cast<int>(note_ticks.size())))];
      rank = before_or_after(random);
    }
    int what = random.below(100);
    if (what < 55) {
      uint32_t on = tick;
      uint32_t off = random.percent(6)
                         ? on  // zero length
                         : on + static_cast<uint32_t>(random.between(0, 2 * timebase));
      track.channel(on, 0x90 | ch, key, static_cast<uint8_t>(random.between(1, 127)));
      add_off(random, off, ch, key, 0, track);
      if (random.percent(10)) {
        // The key struck again on the tick of its release, before or after the release.
        int again = before_or_after(random);
        track.channel(off, 0x90 | ch, key, static_cast<uint8_t>(random.between(1, 127)), again);
        add_off(random, off + static_cast<uint32_t>(random.between(0, timebase)), ch, key, again,
                track);
      }
      if (random.percent(8)) {
        // The sustain pedal: down with the note, up at its release, on either side of each.
        track.channel(on, 0xB0 | ch, 64, 127, before_or_after(random));
        track.channel(off, 0xB0 | ch, 64, 0, before_or_after(random));
      }
      note_ticks.push_back(on);
      note_ticks.push_back(off);
      if (note_ticks.size() > 16) note_ticks.erase(note_ticks.begin());
    } else if (what < 57) {
      // A meta event or a sysex between channel messages, breaking running status.
      if (random.percent(50)) {
        track.meta(tick, 0x06, {'m'});
      } else {
        track.sysex(tick, 0xF0, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
      }
    } else if (what < 59) {
      track.channel(tick, 0x90 | ch, key,
                    static_cast<uint8_t>(random.between(1, 127)));  // never ends
    } else if (what < 62) {
      track.channel(tick, 0x80 | ch, key, static_cast<uint8_t>(random.below(128)));  // ends nothing
    } else if (what < 75) {
      uint8_t controller = static_cast<uint8_t>(random.percent(30) ? 64 : random.below(128));
      track.channel(at, 0xB0 | ch, controller, static_cast<uint8_t>(random.below(128)), rank);
    } else if (what < 80) {
      track.channel(at, 0xC0 | ch, static_cast<uint8_t>(random.below(128)), 0, rank);
    } else if (what < 88) {
      track.channel(at, 0xE0 | ch, static_cast<uint8_t>(random.below(128)),
                    static_cast<uint8_t>(random.below(128)), rank);
    } else if (what < 94) {
      track.channel(at, 0xD0 | ch, static_cast<uint8_t>(random.below(128)), 0, rank);
    } else {
      track.channel(tick, 0xA0 | ch, key, static_cast<uint8_t>(random.below(128)));
    }
    if (random.percent(60)) tick += static_cast<uint32_t>(random.between(1, timebase));
  }
}

// The end of a track: at its last event, a little after, or on the first bar line after it.
uint32_t random_end(Random& random, uint32_t last, uint32_t song_end) {
  int choice = random.below(3);
  if (choice == 0) return last;
  if (choice == 1) return last + static_cast<uint32_t>(random.between(1, 100));
  return std::max(last, song_end);
}

}  // namespace

uint64_t Random::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::string random_smf(uint64_t seed) {
  return random_smf(seed, -1, 0);
}

std::string random_smf(uint64_t seed, int chosen_format, int chosen_timebase) {
  Random random(seed);
  static const int kTimebases[] = {48, 96, 120, 192, 240, 360, 384, 480, 960, 1000, 1920};
  int format = random.percent(25) ? 0 : random.percent(75) ? 1 : 2;
  int timebase = random.percent(70) ? kTimebases[random.below(11)] : random.between(48, 1920);
  if (chosen_format >= 0) format = chosen_format;
  if (chosen_timebase > 0) timebase = chosen_timebase;
  int tracks = format == 0 ? 1 : random.between(1, 5);
  uint32_t length = static_cast<uint32_t>(timebase * random.between(4, 60));
  std::string out;
  append_header(format, tracks, timebase, &out);
  uint32_t song_end = 0;
  for (int t = 0; t < tracks; ++t) {
    TrackBuilder track(random);
    if (random.percent(70)) track.meta(0, 0x03, japanese_name(random));
    bool conductor = t == 0 || format == 2;
    if (conductor) song_end = add_conductor(random, timebase, length, track);
    if (t == 0 || random.percent(30)) add_metas(random, length, track);
    if (format == 0 || t > 0 || random.percent(30)) {
      add_channel_events(random, timebase, length, format == 0 ? 4 : random.between(1, 2),
                         random.between(0, 300), track);
      int sysexes = random.below(4);
      for (int i = 0; i < sysexes; ++i) add_sysex(random, length, track);
    }
    uint32_t last = track.last_tick();
    uint32_t end = random_end(random, last, song_end);
    if (end == song_end && end > last && random.percent(50)) {
      track.channel(end, 0xB0, 64, 0);  // an event at a bar-line end of track
    }
    track.write(end, 70, 20, &out);
  }
  return out;
}

std::string large_smf(int tracks, int events_per_track, uint64_t seed) {
  Random random(seed);
  const int timebase = 480;
  std::string out;
  append_header(1, tracks + 1, timebase, &out);
  uint32_t length = static_cast<uint32_t>(events_per_track) * 60;
  {
    TrackBuilder conductor(random);
    add_conductor(random, timebase, length, conductor);
    conductor.meta(0, 0x03, {'b', 'e', 'n', 'c', 'h'});
    conductor.write(length, 90, 0, &out);
  }
  for (int t = 0; t < tracks; ++t) {
    TrackBuilder track(random);
    uint8_t ch = static_cast<uint8_t>(t % 16);
    uint32_t tick = 0;
    for (int i = 0; i < events_per_track; i += 2) {
      uint8_t key = static_cast<uint8_t>(random.between(36, 96));
      uint32_t step = static_cast<uint32_t>(random.between(0, 4) * 30);
      tick += step;
      if (random.percent(80)) {
        track.channel(tick, 0x90 | ch, key, static_cast<uint8_t>(random.between(1, 127)));
        track.channel(tick + static_cast<uint32_t>(random.between(1, 8) * 60), 0x90 | ch, key, 0);
      } else {
        track.channel(tick, 0xB0 | ch, 7, static_cast<uint8_t>(random.below(128)));
        track.channel(tick, 0xE0 | ch, 0, static_cast<uint8_t>(random.below(128)));
      }
    }
    track.write(length, 95, 0, &out);
  }
  return out;
}

}  // namespace slg_testing
