#include "memory_merge.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "libs/slg/meter_grid.h"
#include "libs/slg/note_pairing.h"
#include "libs/slg/slg_line.h"
#include "libs/slg/smf_reader.h"
#include "libs/slg/smf_writer.h"
#include "libs/slg/track.h"
#include "memory_merge_runs.h"
#include "merge/slg_text.h"
#include "merge/song_facts.h"
#include "merge/song_placement.h"
#include "merge/song_rescale.h"
#include "merge/song_start_lines.h"

namespace quon {

namespace {

using slg::Event;
using slg::MeterGrid;
using slg::Position;
using slg::Track;

constexpr uint8_t kDefaultMeterBytes[4] = {4, 2, 24, 8};
constexpr uint8_t kDefaultTempoBytes[3] = {0x07, 0xA1, 0x20};  // 120 a minute
constexpr int kKeys = 128;

// ---- The lines of a song's text, as numbers.

// A source that counts what is taken from it: where each track chunk of a file lies.
class CountingSource : public slg::ByteSource {
 public:
  explicit CountingSource(slg::ByteSource& in) : in_(in) {}
  size_t read(void* destination, size_t n) override {
    const size_t got = in_.read(destination, n);
    taken_ += got;
    return got;
  }
  bool failed() const override { return in_.failed(); }
  uint64_t taken() const { return taken_; }

 private:
  slg::ByteSource& in_;
  uint64_t taken_ = 0;
};

// A time signature the text writes as "@BEAT n/d", as slgc's writer tells one.
bool is_beat_line(const Track& track, const Event& e) {
  return e.status == slg::kMeta && e.data1 == slg::kMetaTimeSignature && e.size == 4 &&
         track.bytes[e.offset + 1] <= 31;
}

bool is_tempo_line(const Track& track, const Event& e) {
  if (e.status != slg::kMeta || e.data1 != slg::kMetaTempo || e.size != 3) return false;
  const uint8_t* p = &track.bytes[e.offset];
  return (p[0] | p[1] | p[2]) != 0;
}

// One line of a song's text: where the text's writer puts it and what its event is.
struct SongLine {
  enum Kind {
    kEvent,
    kNote,          // `event` is the note-on, `off` the event that ends it after `length`
    kEnd,           // @EOT
    kDefaultMeter,  // "@BEAT 4/4 default"
    kDefaultTempo,  // "@TEMPO 120 default"
  };
  Kind kind = kEvent;
  uint32_t tick = 0;  // in the song
  Position position;  // in the song's own measures and ticks (not set where not wanted)
  const Event* event = nullptr;
  const Event* off = nullptr;
  uint32_t length = 0;  // in the song's ticks
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  bool beat = false;   // a "@BEAT" line
  bool tempo = false;  // a "@TEMPO" line
  int numerator = 0;
  int power = 0;
  int channel = 0;  // 1 to 16 for a channel event, else 0
};

// The line of an event of `track` on a line of its own, its position not set.
SongLine event_line(const Track& track, const Event& e) {
  SongLine line;
  line.tick = e.tick;
  line.event = &e;
  line.data = track.bytes.data() + e.offset;
  line.size = e.size;
  if (e.status < 0xF0) {
    line.channel = (e.status & 0x0F) + 1;
  } else if (is_tempo_line(track, e)) {
    line.tempo = true;
  } else if (is_beat_line(track, e)) {
    line.beat = true;
    line.numerator = line.data[0];
    line.power = line.data[1];
  }
  return line;
}

// The @EOT line of `track`, at `end`, its position not set.
SongLine end_line(const Track& track, uint32_t end) {
  SongLine last;
  last.kind = SongLine::kEnd;
  last.tick = end;
  last.data = track.bytes.data() + track.end_offset;
  last.size = track.end_size;
  return last;
}

// An end of track on a bar line, and what shares its tick, stand at the end of the measure
// before, as slgc writes them.
Position written_position(uint32_t tick, uint32_t end, const MeterGrid& grid) {
  return tick == end && grid.starts_measure(tick) ? grid.position_before_bar(tick)
                                                  : grid.position_of(tick);
}

uint32_t end_of(const Track& track) {
  uint32_t end = track.end_tick;
  for (const Event& e : track.events) end = std::max(end, e.tick);
  return end;
}

SongLine default_meter_line(const Position& start) {
  SongLine line;
  line.kind = SongLine::kDefaultMeter;
  line.position = start;
  line.data = kDefaultMeterBytes;
  line.size = 4;
  line.beat = true;
  line.numerator = 4;
  line.power = 2;
  return line;
}

SongLine default_tempo_line(const Position& start) {
  SongLine line;
  line.kind = SongLine::kDefaultTempo;
  line.tempo = true;
  line.position = start;
  line.data = kDefaultTempoBytes;
  line.size = 3;
  return line;
}

// The lines of one track of a song in the order of its text, each given to `take`. The
// conductor (`conductor`, `grid` fresh) makes the grid as its lines come, as slgc's writer makes
// it; every other track is placed by the conductor's whole grid. `starts_in_4_4`: the merge
// starts the song in 4/4 whatever its own meter (SongRescale::needs_default_meter).
// `as_written` false: only the lines' events and ticks are wanted, every event on a line of its
// own (NOTE lines not made), for songs whose lines keep their ticks and order in the merged file.
template <typename Take>
void song_track_lines(const Track& track, bool conductor, int timebase, MeterGrid& grid,
                      std::vector<uint32_t>& partner, bool starts_in_4_4, Take&& take,
                      bool as_written = true) {
  if (conductor) {
    bool own_beat = false;
    bool own_tempo = false;
    for (const Event& e : track.events) {
      if (e.tick > 0) break;
      if (is_beat_line(track, e)) {
        const uint8_t* p = &track.bytes[e.offset];
        own_beat = own_beat || MeterGrid::moves_grid(timebase, p[0], p[1]);
      }
      own_tempo = own_tempo || is_tempo_line(track, e);
    }
    const Position start = grid.position_of(0);
    if (!own_beat || starts_in_4_4) take(default_meter_line(start));
    if (!own_tempo) take(default_tempo_line(start));
  }
  const uint32_t end = end_of(track);
  if (as_written) {
    partner = slg::pair_notes_in_order(track.events);
  } else {
    partner.assign(track.events.size(), slg::kUnpaired);
  }
  for (size_t i = 0; i < track.events.size(); ++i) {
    if (partner[i] == slg::kEndsNote) continue;
    const Event& e = track.events[i];
    SongLine line = event_line(track, e);
    if (as_written) line.position = written_position(e.tick, end, grid);
    if (line.channel != 0 && (e.status & 0xF0) == 0x90 && partner[i] != slg::kUnpaired) {
      line.kind = SongLine::kNote;
      line.off = &track.events[partner[i]];
      line.length = line.off->tick - e.tick;
    }
    take(line);
    if (conductor && line.beat && MeterGrid::moves_grid(timebase, line.numerator, line.power)) {
      grid.apply(e.tick, line.numerator, line.power);
    }
  }
  SongLine last = end_line(track, end);
  if (as_written) last.position = written_position(end, end, grid);
  take(last);
}

// The lines of a song's first track as song_track_lines gives them for a conductor with
// `as_written` false, each given to `take` as `read_events(Track&, put)` reads its event: the
// track is never held whole (a format 0 song's may be millions of events). Only the events of
// its first tick wait, until it is known whether it opens with a meter and a tempo of its own.
// `grid` (fresh) takes the track's meters as song_track_lines applies them.
template <typename ReadEvents, typename Take>
bool stream_first_track_lines(Track& track, int timebase, MeterGrid& grid,
                              std::vector<Event>& opening, ReadEvents&& read_events, Take&& take) {
  opening.clear();
  bool own_beat = false;
  bool own_tempo = false;
  bool opened = false;
  uint32_t last = 0;
  const Position start = grid.position_of(0);
  auto give = [&](const Event& e) {
    const SongLine line = event_line(track, e);
    take(line);
    if (line.beat && MeterGrid::moves_grid(timebase, line.numerator, line.power)) {
      grid.apply(e.tick, line.numerator, line.power);
    }
  };
  auto open = [&]() {
    opened = true;
    if (!own_beat) take(default_meter_line(start));
    if (!own_tempo) take(default_tempo_line(start));
    for (const Event& e : opening) give(e);
    opening.clear();
  };
  auto put = [&](const Event& e) {
    last = e.tick;
    if (!opened) {
      if (e.tick == 0) {
        if (is_beat_line(track, e)) {
          const uint8_t* p = &track.bytes[e.offset];
          own_beat = own_beat || MeterGrid::moves_grid(timebase, p[0], p[1]);
        }
        own_tempo = own_tempo || is_tempo_line(track, e);
        opening.push_back(e);
        return;
      }
      open();
    }
    give(e);
  };
  if (!read_events(track, put)) return false;
  if (!opened) open();
  take(end_line(track, std::max(track.end_tick, last)));
  return true;
}

// ---- One song as read.

struct SongRead {
  slg::SmfHeader header;
  uint32_t channels = 0;  // bit c: a channel event of channel c
  // Where its tracks lie in the file: chunk_bounds[chunks_from + n - 1, + n) of the merge.
  uint32_t chunks_from = 0;
  // The meters of its "@BEAT" lines (numerator, power of the denominator): of its first track,
  // and of every track for a format 0 song, whose lines without a channel all go to the first.
  // meter_list[meters_from, + meter_count) of the merge.
  uint32_t meters_from = 0;
  uint16_t meter_count = 0;
  bool other_beats = false;  // a format 0 song has "@BEAT" lines in a track after its first
  // The "@BEAT" lines of its first track as its text has them (its default meter first where it
  // has one), learnt by `rescale` where the merged timebase is not its own, of which those
  // `in_grid` make its conductor's grid: first_track_meters[first_track_from, +
  // first_track_count) of the merge. (Thousands of songs are read at once: each keeps little.)
  uint32_t first_track_from = 0;
  uint32_t first_track_count = 0;
  uint32_t end = 0;  // the latest end of its tracks
  std::unique_ptr<SongRescale> rescale;
};

// A "@BEAT" line of a song's first track: where it stands and what it is.
struct FirstTrackMeter {
  uint32_t tick;
  uint8_t numerator;
  uint8_t power;
  bool in_grid;  // it makes the song's own grid
  bool operator==(const FirstTrackMeter&) const = default;
};

// What reading a song through learns beyond its SongRead: where its tracks lie and its meters.
struct SongLayout {
  std::vector<uint64_t> bounds;  // the start of its first track, then the end of each
  std::vector<std::pair<uint8_t, uint8_t>> meters;
  std::vector<FirstTrackMeter> first_track;
};

void note_meter(const Track& track, const Event& e, SongLayout& layout) {
  if (!is_beat_line(track, e)) return;
  const std::pair<uint8_t, uint8_t> meter{track.bytes[e.offset], track.bytes[e.offset + 1]};
  if (std::find(layout.meters.begin(), layout.meters.end(), meter) == layout.meters.end()) {
    layout.meters.push_back(meter);
  }
}

// The bytes [begin, end) of a file, each read where it lies: a track read again goes straight
// into its Track.
class FileRange : public slg::ByteSource {
 public:
  FileRange(int fd, uint64_t begin, uint64_t end) : fd_(fd), at_(begin), end_(end) {}
  size_t read(void* destination, size_t n) override {
    size_t got = 0;
    while (got < n && at_ < end_) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(n - got, end_ - at_));
      const ssize_t r =
          pread(fd_, static_cast<char*>(destination) + got, want, static_cast<off_t>(at_));
      if (r <= 0) {
        failed_ = r < 0;
        break;
      }
      got += static_cast<size_t>(r);
      at_ += static_cast<uint64_t>(r);
    }
    return got;
  }
  bool failed() const override { return failed_; }

 private:
  int fd_;
  uint64_t at_;
  uint64_t end_;
  bool failed_ = false;
};

// The track that lies at [begin, end) in a song read again, by `read(SmfReader&)`: of its SMF in
// memory, or from its file. False when it cannot be read again.
template <typename Read>
bool read_track_again(const MemorySong& song, uint64_t begin, uint64_t end, Read&& read) {
  if (!song.smf.empty()) {
    if (end > song.smf.size() || begin > end) return false;
    slg::MemorySource source(song.smf.substr(begin, end - begin));
    slg::SmfReader reader(source);
    return read(reader);
  }
  const int fd = open(std::string(song.path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  FileRange source(fd, begin, end);
  slg::SmfReader reader(source);
  const bool ok = read(reader);
  close(fd);
  return ok;
}

// Reads a song through once: its header, its conductor's grid, its last measure and where its
// tracks lie. False when the merge of texts is to take it (it is no SMF slgc reads, or has no
// track).
bool read_song(const MemorySong& song, SongRead& read, SongLayout& layout, MergeEntry& entry,
               std::vector<std::string>& warnings) {
  std::FILE* file = nullptr;
  std::unique_ptr<slg::ByteSource> source;
  if (!song.smf.empty()) {
    source = std::make_unique<slg::MemorySource>(song.smf);
  } else {
    file = std::fopen(std::string(song.path).c_str(), "rb");
    if (file == nullptr) return false;
    source = std::make_unique<slg::FileSource>(file);
  }
  CountingSource counted(*source);
  slg::SmfReader reader(counted);
  bool ok = reader.read_header(&read.header) && read.header.track_count > 0;
  MeterGrid grid(read.header.timebase);
  int64_t last_measure = 0;
  Track track;
  std::vector<uint32_t> partner;
  layout.bounds.assign(1, counted.taken());
  layout.meters.clear();
  layout.first_track.clear();
  for (int number = 1; ok && number <= read.header.track_count; ++number) {
    if (number > 1 && read.header.format != 0) {
      // Of a later track only its channels and its end are wanted: its events are not kept.
      uint32_t last = 0;
      if (!reader.read_track_events(&track, [&](const Event& e) {
            if (e.status < 0xF0) read.channels |= uint32_t{1} << ((e.status & 0x0F) + 1);
            last = e.tick;
          })) {
        ok = false;
        break;
      }
      layout.bounds.push_back(counted.taken());
      // Positions grow with their ticks: the end of track has the largest measure.
      const uint32_t end = std::max(track.end_tick, last);
      read.end = std::max(read.end, end);
      last_measure = std::max(last_measure, written_position(end, end, grid).measure);
      continue;
    }
    if (!reader.read_track(&track)) {
      ok = false;
      break;
    }
    layout.bounds.push_back(counted.taken());
    for (const Event& e : track.events) {
      if (e.status < 0xF0) {
        read.channels |= uint32_t{1} << ((e.status & 0x0F) + 1);
      } else if (number == 1 || read.header.format == 0) {
        note_meter(track, e, layout);
        if (number > 1 && is_beat_line(track, e)) read.other_beats = true;
      }
    }
    read.end = std::max(read.end, end_of(track));
    if (number == 1) {
      song_track_lines(
          track, true, read.header.timebase, grid, partner, false, [&](const SongLine& line) {
            last_measure = std::max(last_measure, line.position.measure);
            if (line.beat) {
              const bool in_grid =
                  line.kind == SongLine::kEvent &&
                  MeterGrid::moves_grid(read.header.timebase, line.numerator, line.power);
              layout.first_track.push_back({line.tick, static_cast<uint8_t>(line.numerator),
                                            static_cast<uint8_t>(line.power), in_grid});
            }
          });
    } else {
      // Positions grow with their ticks: the end of track has the largest measure.
      const uint32_t end = end_of(track);
      last_measure = std::max(last_measure, written_position(end, end, grid).measure);
    }
  }
  if (ok) reader.finish();
  if (file != nullptr) std::fclose(file);
  if (!ok) return false;
  warnings = reader.warnings();
  entry.format_type = read.header.format;
  entry.timebase = read.header.timebase;
  entry.last_measure = last_measure;
  entry.beat_state = BeatState::kMarked;  // slgc's text opens every conductor with a meter
  return true;
}

// Where the items [first, last) lie in `list`: where the `count` items from `from` lie, if they
// are the same, else at its end, added there.
template <typename List, typename Iterator>
uint32_t shared_or_added(List& list, uint32_t from, uint32_t count, Iterator first, Iterator last) {
  if (std::equal(list.begin() + from, list.begin() + from + count, first, last)) return from;
  const auto at = static_cast<uint32_t>(list.size());
  list.insert(list.end(), first, last);
  return at;
}

// ---- A song's lines as dissolving writes them: at the merged timebase, by the one rule of
// merge/song_rescale.h where it is not the song's own (`rescale`).

Position dissolved_position(const SongLine& line, int reference, const SongRescale* rescale) {
  if (rescale == nullptr) return line.position;
  const bool moves_merged_bars =
      line.beat && MeterGrid::moves_grid(reference, line.numerator, line.power);
  const std::optional<BarPosition> place = rescale->merged_position(
      line.position.measure, line.position.beat, line.position.tick, moves_merged_bars);
  if (!place) return line.position;  // no line of slgc's writer
  return {place->measure, place->beat, place->tick, 0};
}

int64_t dissolved_length(const SongLine& line, const SongRescale* rescale) {
  if (rescale == nullptr || line.event == nullptr) return line.length;
  return rescale->merged_length(line.event->tick, line.length);
}

// ---- The facts of a song, learnt from its lines as dissolving learns them from its text.

class FactsOfLines {
 public:
  FactsOfLines(SongFacts& facts, int reference, const SongRescale* rescale)
      : facts_(facts),
        reference_(reference),
        rescale_(rescale),
        track_sounding_(16 * kKeys, 0),
        song_sounding_(16 * kKeys, 0) {
    facts_ = SongFacts{};
    facts_.meters = SongMeters(reference);
  }
  void start_track(int track) {
    fold_track();
    track_ = track;
  }
  void line(const SongLine& line) {
    const Position dissolved = dissolved_position(line, reference_, rescale_);
    const int64_t measure = dissolved.measure;
    const int64_t beat = dissolved.beat;
    const int64_t tick = facts_.meters.tick_of(measure, beat, dissolved.tick);
    facts_.end_tick = std::max(facts_.end_tick, tick);
    if (line.channel != 0) {
      channel_event(line, tick);
      return;
    }
    if (track_ != 1) return;
    if (line.beat) {
      const int64_t denominator = int64_t{1} << line.power;
      if (SongMeters::moves_bars(reference_, line.numerator, denominator)) {
        facts_.meters.apply(tick, line.numerator, denominator);
        if (tick == 0 && measure == 1 && beat == 1) facts_.opens_with_meter = true;
      }
    } else if (!facts_.has_title() && line.kind == SongLine::kEvent &&
               line.event->status == slg::kMeta && line.event->data1 == 0x03) {
      // The title's data as a text that gives its bytes back.
      facts_.title_lines.push_back(
          " " + quoted_text(std::string_view(reinterpret_cast<const char*>(line.data), line.size)));
    }
  }
  void finish() {
    fold_track();
    for (int channel = 1; channel <= 16; ++channel) {
      for (int key = 0; key < kKeys; ++key) {
        if (int count = song_sounding_[slot(channel, key)]; count > 0) {
          facts_.sounding.push_back({channel, key, count});
        }
      }
    }
  }

 private:
  static size_t slot(int channel, int key) {
    return static_cast<size_t>((channel - 1) * kKeys + key);
  }
  void fold_track() {
    for (size_t i = 0; i < track_sounding_.size(); ++i) {
      song_sounding_[i] += track_sounding_[i];
      track_sounding_[i] = 0;
    }
  }
  void channel_event(const SongLine& line, int64_t tick) {
    facts_.channels |= uint32_t{1} << line.channel;
    const uint8_t kind = line.event->status & 0xF0;
    if (kind != 0x80 && kind != 0x90) return;
    int64_t release = tick;
    if (line.kind == SongLine::kNote) {
      release += dissolved_length(line, rescale_);
      facts_.end_tick = std::max(facts_.end_tick, release);
    }
    facts_.last_release = std::max(facts_.last_release, release);
    if (line.kind == SongLine::kNote) return;
    int& sounding = track_sounding_[slot(line.channel, line.event->data1)];
    if (kind == 0x90 && line.event->data2 > 0) {
      ++sounding;
    } else if (sounding > 0) {
      --sounding;
    }
  }

  SongFacts& facts_;
  int reference_;
  const SongRescale* rescale_;
  int track_ = 0;
  std::vector<int> track_sounding_;
  std::vector<int> song_sounding_;
};

// ---- The merged file's tracks, written as the compiler of the merged text writes them.

// The place of an event among those of a block: its tick, then the order of its line (the off
// of a NOTE line right after it).
uint64_t key_of(const Event& e) {
  return uint64_t{e.tick} << 32 | e.seq;
}

bool before(const Event& a, const Event& b) {
  return key_of(a) < key_of(b);
}

// The merged file's length as slgc counts it when it writes its text (smf_length.h): the bar
// that holds the latest end of its tracks, in the meters of its first track as they went out.
struct MergedLength {
  explicit MergedLength(int merged_timebase) : timebase(merged_timebase), bars(merged_timebase) {}
  int timebase;
  MeterGrid bars;
  uint32_t end = 0;
  int64_t measures() const {
    return bars.starts_measure(end) ? bars.position_before_bar(end).measure
                                    : bars.position_of(end).measure;
  }
};

// Why a block could not be written the compiler's way.
enum class BlockFault { kNone, kDeclined, kWriteFailed };

// How the lines of a block are placed, as the compiler places them.
enum class Placing {
  // Each line by the meters of the lines above it, a meter taking effect from its line on: the
  // first block while its lines come in time order.
  kAsTheyCome,
  // Only the meters, each by those above it: the first pass over a first block that the compiler
  // holds whole (its lines are not in time order).
  kMetersOnly,
  // Every line by all the meters: any later block, and a first block held whole.
  kByAllMeters,
};

// One block of the merged text, put out in playing order as the compiler puts it out: the events
// of one tick in the order of their lines, the off of a NOTE line as if right after it, a default
// meter or tempo only where it changes the one in force, the end of track at the latest @EOT.
// The lines come song by song. A song whose lines come in time order goes out as they come; one
// whose lines may not (`held`: its bars are not the merged file's, or its tracks follow one
// another in one block) is put in order once all its lines are there, and waits with the offs
// of the NOTE lines until the events after them come. Whatever would have to go out before an
// event already out is left to the merge of texts. `out` null: lines are only placed (a pass
// that writes nothing).
class MergedBlock {
 public:
  MergedBlock(slg::SmfWriter* out, MeterGrid& grid, Placing placing)
      : out_(out), grid_(grid), placing_(placing) {}

  // What goes out counts in the merged file's length (its meters only where `first`).
  void count_into(MergedLength& length, bool first) {
    length_ = &length;
    first_ = first;
  }

  // `overlaps`: the song may have lines before the first of the songs before it (songs stacked
  // from bar 1): nothing of the block goes out before its end.
  void begin_song(bool held, bool overlaps = false) {
    held_ = held;
    overlaps_ = overlaps;
  }

  // A line at its place in the merged text. False once the block cannot go on.
  bool line(const Position& position, Event event, const uint8_t* data, bool moves_grid,
            const Event* off, uint32_t length) {
    if (fault_ != BlockFault::kNone) return false;
    if (placing_ == Placing::kMetersOnly && !moves_grid) {
      lines_ += off != nullptr ? 2 : 1;
      return true;
    }
    uint32_t tick = 0;
    const bool resolved = grid_.tick_of(position, &tick);
    return line_at(resolved ? tick : UINT64_MAX, event, data, moves_grid, off, length);
  }

  // The tick where a line of the merged text starts (the start of a bar the grid knows so far).
  uint64_t tick_of(const Position& position) const {
    uint32_t tick = 0;
    return grid_.tick_of(position, &tick) ? tick : UINT64_MAX;
  }

  // A channel message on a line of its own at a known tick: line_at, with what only other lines
  // and held songs need left to it.
  bool channel_at(uint64_t found, Event event) {
    if (fault_ != BlockFault::kNone || found > slg::kMaxTick || out_ == nullptr || held_ ||
        placing_ == Placing::kMetersOnly || !waiting_.empty() || !runs_.empty()) {
      return line_at(found, event, nullptr, false, nullptr, 0);
    }
    event.tick = static_cast<uint32_t>(found);
    event.seq = static_cast<uint32_t>(2 * lines_);
    ++lines_;
    if (event.tick < last_line_tick_) in_order_ = false;
    last_line_tick_ = event.tick;
    const uint64_t key = key_of(event);
    if (key < last_put_) return decline();
    last_put_ = key;
    return worded(out_->put(event, nullptr));
  }

  // A line whose tick is known (above kMaxTick: none the compiler finds).
  bool line_at(uint64_t found, Event event, const uint8_t* data, bool moves_grid, const Event* off,
               uint32_t length) {
    if (fault_ != BlockFault::kNone) return false;
    const uint64_t seq = 2 * lines_;
    lines_ += off != nullptr ? 2 : 1;
    if (placing_ == Placing::kMetersOnly && !moves_grid) return true;
    const uint32_t tick = found <= slg::kMaxTick ? static_cast<uint32_t>(found) : 0;
    const bool resolved =
        found <= slg::kMaxTick && (off == nullptr || uint64_t{tick} + length <= slg::kMaxTick);
    if (!resolved && placing_ == Placing::kAsTheyCome) {
      in_order_ = false;  // the compiler would read the block again and hold it whole
      return true;
    }
    if (!resolved) return decline();
    if (placing_ != Placing::kByAllMeters && moves_grid) {
      if (tick < last_meter_) return decline();  // "time signature before the one above"
      grid_.apply(tick, data[0], data[1]);
      last_meter_ = tick;
    }
    if (placing_ == Placing::kMetersOnly) return true;
    if (tick < last_line_tick_) in_order_ = false;
    last_line_tick_ = tick;
    if (out_ == nullptr) return true;
    event.tick = tick;
    event.seq = static_cast<uint32_t>(seq);
    Event ending;
    if (off != nullptr) {
      ending = *off;
      ending.tick = tick + length;
      ending.seq = event.seq + 1;
      ending.flags = 0;
      ending.offset = 0;
      ending.size = 0;
    }
    if (held_) {
      if (song_.empty()) {
        if (HeldRuns::holds(event) && runs_.song_runs() < kMostRunsOfASong) {
          runs_.add(event, data, off != nullptr ? &ending : nullptr);
          return true;
        }
        // Held as it comes, in an Event each: the song's events so far go there too.
        song_from_ = arena_.size();
        runs_.give_back_song([&](const Event& e, const uint8_t* bytes) { hold(e, bytes); });
      }
      hold(event, data);
      if (off != nullptr) song_.push_back(ending);
      return true;
    }
    if (!put_waiting_before(key_of(event)) || !emit(event, data)) return false;
    if (off != nullptr) wait(ending);
    return true;
  }

  // The lines of a song are all there.
  bool end_song() {
    if (fault_ != BlockFault::kNone) return false;
    if (!runs_.song_empty()) {
      // What waits from before this song and comes before all of it goes out first (as below).
      const uint64_t first = runs_.song_first();
      if (!overlaps_ && first != UINT64_MAX && !put_waiting_before(first)) return false;
      runs_.end_song();
      return true;
    }
    if (song_.empty()) return true;
    std::sort(song_.begin(), song_.end(), before);
    // What waits from before this song and comes before all of it goes out first: nothing after
    // this song comes before its first event either. (An end of track puts nothing out: a song
    // of nothing else holds nothing back.)
    const auto first = std::find_if(song_.begin(), song_.end(), [](const Event& e) {
      return e.status != slg::kMeta || e.data1 != slg::kMetaEndOfTrack;
    });
    if (!overlaps_ && first != song_.end() && !put_waiting_before(key_of(*first))) return false;
    if (waiting_.empty() && song_from_ > 0) {
      // Nothing from before waits: only the song's own data are still wanted.
      arena_.erase(arena_.begin(), arena_.begin() + static_cast<ptrdiff_t>(song_from_));
      for (Event& e : song_) {
        if (e.size > 0) e.offset -= static_cast<uint32_t>(song_from_);
      }
      song_from_ = 0;
    }
    if (waiting_head_ == waiting_.size()) {
      // Nothing waits: the song's events are what waits now, without a copy (a song held whole
      // may be all of a file of millions of events).
      waiting_.clear();
      waiting_.swap(song_);
      waiting_head_ = 0;
      return true;
    }
    merged_.clear();
    merged_.reserve(waiting_.size() - waiting_head_ + song_.size());
    std::merge(waiting_.begin() + static_cast<ptrdiff_t>(waiting_head_), waiting_.end(),
               song_.begin(), song_.end(), std::back_inserter(merged_), before);
    waiting_.swap(merged_);
    waiting_head_ = 0;
    song_.clear();
    return true;
  }

  bool finish() {
    if (!end_song()) return false;
    if (out_ == nullptr) return true;
    if (!put_waiting_before(UINT64_MAX)) return false;
    if (length_ != nullptr) {
      // The end of track goes at its tick or after the last event, whichever is later.
      const uint32_t last = static_cast<uint32_t>(last_put_ >> 32);
      length_->end = std::max(length_->end, std::max(has_end_ ? end_tick_ : 0, last));
    }
    return worded(out_->end(has_end_ ? end_tick_ : 0, end_data_.data(),
                            static_cast<uint32_t>(end_data_.size())));
  }

  // Whether every line came at or after the one above it.
  bool in_order() const { return in_order_; }
  BlockFault fault() const { return fault_; }

 private:
  bool decline() {
    if (fault_ == BlockFault::kNone) fault_ = BlockFault::kDeclined;
    return false;
  }
  bool worded(slg::PutResult result) {
    switch (result) {
      case slg::PutResult::kDone:
        return true;
      case slg::PutResult::kFailed:
        fault_ = BlockFault::kWriteFailed;
        return false;
      default:
        return decline();
    }
  }
  bool emit(const Event& e, const uint8_t* data) {
    const uint64_t key = key_of(e);
    if (e.status == slg::kMeta && e.data1 == slg::kMetaEndOfTrack) {
      // Not put: the track's end is the latest one in playing order, as the compiler's is, and
      // events before it may still come.
      if (!has_end_ || key >= end_key_) {
        has_end_ = true;
        end_key_ = key;
        end_tick_ = e.tick;
        end_data_.assign(data, data + e.size);
      }
      return true;
    }
    if (key < last_put_) return decline();
    last_put_ = key;
    if (e.status == slg::kMeta) {
      if (e.data1 == slg::kMetaTimeSignature) {
        const bool same = meter_known_ && e.size == 4 && memcmp(data, meter_, 4) == 0;
        if ((e.flags & slg::kFlagDefault) && same) return true;
        meter_known_ = e.size == 4;
        if (meter_known_) memcpy(meter_, data, 4);
      } else if (e.data1 == slg::kMetaTempo) {
        const bool same = tempo_known_ && e.size == 3 && memcmp(data, tempo_, 3) == 0;
        if ((e.flags & slg::kFlagDefault) && same) return true;
        tempo_known_ = e.size == 3;
        if (tempo_known_) memcpy(tempo_, data, 3);
      }
      if (first_ && length_ != nullptr && e.data1 == slg::kMetaTimeSignature && e.size == 4 &&
          data[1] <= 31 && MeterGrid::moves_grid(length_->timebase, data[0], data[1])) {
        length_->bars.apply(e.tick, data[0], data[1]);
        // The length is asked of the file's end, after every meter: only the last one counts.
        length_->bars.forget_early_meters(1, 64);
      }
    }
    return worded(out_->put(e, data));
  }
  // An event that waits for those before it: most offs end after those waiting, so each finds
  // its place from the end.
  void wait(const Event& e) {
    size_t at = waiting_.size();
    waiting_.push_back(e);
    while (at > waiting_head_ && before(e, waiting_[at - 1])) {
      waiting_[at] = waiting_[at - 1];
      --at;
    }
    waiting_[at] = e;
  }
  bool put_waiting_before(uint64_t key) {
    if (waiting_.empty() && runs_.empty()) return true;  // most lines: nothing waits
    // The waiting events and the held runs, each in playing order, merged.
    for (;;) {
      const uint64_t listed =
          waiting_head_ < waiting_.size() ? key_of(waiting_[waiting_head_]) : UINT64_MAX;
      const uint64_t run = runs_.empty() ? UINT64_MAX : runs_.next_key();
      if (std::min(listed, run) >= key) break;
      if (listed < run) {
        const Event& e = waiting_[waiting_head_];
        if (!emit(e, arena_.data() + e.offset)) return false;
        ++waiting_head_;
      } else {
        if (!emit(runs_.next(), runs_.next_data())) return false;
        runs_.pop();
      }
    }
    if (waiting_.empty()) return true;
    if (waiting_head_ == waiting_.size()) {
      waiting_.clear();
      waiting_head_ = 0;
      if (song_.empty()) arena_.clear();  // nothing waiting has data any more
    } else if (waiting_head_ >= 4096 && 2 * waiting_head_ >= waiting_.size()) {
      waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<ptrdiff_t>(waiting_head_));
      waiting_head_ = 0;
    }
    return true;
  }

  // A held song's event in song_, its data in arena_.
  void hold(Event e, const uint8_t* data) {
    e.offset = static_cast<uint32_t>(arena_.size());
    if (e.size > 0) arena_.insert(arena_.end(), data, data + e.size);
    song_.push_back(e);
  }

  // Runs enough for the tracks of any song and what their lines bring back; a song whose lines
  // go back more often is held in song_.
  static constexpr size_t kMostRunsOfASong = 1024;

  slg::SmfWriter* out_;
  MeterGrid& grid_;
  const Placing placing_;
  MergedLength* length_ = nullptr;
  bool first_ = false;
  bool held_ = false;
  uint64_t lines_ = 0;
  uint32_t last_meter_ = 0;
  uint32_t last_line_tick_ = 0;
  bool in_order_ = true;
  HeldRuns runs_;               // held songs' events, most of them
  std::vector<Event> song_;     // a held song's events, their data in arena_
  std::vector<Event> waiting_;  // in playing order from waiting_head_ on
  size_t waiting_head_ = 0;
  std::vector<Event> merged_;
  std::vector<uint8_t> arena_;
  size_t song_from_ = 0;  // where the held song's data begin in arena_
  uint64_t last_put_ = 0;
  uint8_t meter_[4] = {4, 2, 24, 8};
  uint8_t tempo_[3] = {0x07, 0xA1, 0x20};
  bool meter_known_ = true;
  bool tempo_known_ = true;
  bool has_end_ = false;
  bool overlaps_ = false;
  uint64_t end_key_ = 0;
  uint32_t end_tick_ = 0;
  std::vector<uint8_t> end_data_;
  BlockFault fault_ = BlockFault::kNone;
};

// The lines a song's start brings into the first track (a clean seam, a cut meter, a marker),
// parsed as the compiler parses them.
struct StartLines {
  std::vector<slg::TrackLine> lines;
  std::vector<uint8_t> bytes;
};

bool parse_start_lines(const std::vector<std::string>& texts, int reference, StartLines& parsed) {
  std::string error;
  for (const std::string& text : texts) {
    slg::TrackLine line;
    if (!slg::parse_track_line(text, reference, 0, &line, &parsed.bytes, &error)) return false;
    if (line.kind == slg::TrackLine::kContinuation) {
      if (parsed.lines.empty()) return false;
      parsed.lines.back().event.size += line.event.size;
      continue;
    }
    if (line.kind != slg::TrackLine::kEvent && line.kind != slg::TrackLine::kEndOfTrack) {
      return false;
    }
    parsed.lines.push_back(line);
  }
  return true;
}

// ---- The merge.

class MemoryMerge {
 public:
  MemoryMerge(const MemorySongs& songs, const MergeOptions& options, slg::ByteSink& out,
              MemoryMergeResult& result)
      : songs_(songs),
        options_(options),
        out_(out),
        result_(result),
        check_(result.check),
        count_(static_cast<int>(songs.count())),
        plain_(songs.count() == 1 && !options.reshapes_one_song()),
        one_track_(options.layout == MergedLayout::kOneTrack),
        rewrites_(one_track_ || options.song_end != SongEnd::kBar || options.stacks()) {}

  MemoryMergeEnd run() {
    if (count_ == 0 || !read_songs()) return MemoryMergeEnd::kDeclined;
    if (!plain_) {
      if (options_.needs_song_facts() && !learn_facts()) return MemoryMergeEnd::kDeclined;
      place_songs(check_, options_);
    }
    // The sink gathers large writes itself (an output file's buffer): a smaller one here is
    // fewer pages touched for the same bytes.
    slg::SmfWriter writer(out_, 1 << 16);
    length_ = MergedLength(reference());
    const int format = plain_       ? reads_[0].header.format
                       : one_track_ ? 0
                                    : check_.reference.format_type;
    if (!writer.write_header(format, reference())) return MemoryMergeEnd::kWriteFailed;
    int blocks = 0;
    const BlockFault fault = write_blocks(writer, blocks);
    if (fault == BlockFault::kDeclined) return MemoryMergeEnd::kDeclined;
    if (fault == BlockFault::kWriteFailed || !writer.finish(blocks)) {
      return MemoryMergeEnd::kWriteFailed;
    }
    result_.bars = length_.measures();
    return MemoryMergeEnd::kWritten;
  }

 private:
  int reference() const { return check_.reference.timebase; }
  MergeEntry& entry(int position) { return check_.entries[static_cast<size_t>(position)]; }
  const SongRead& read_of(int position) const { return reads_[static_cast<size_t>(position - 1)]; }
  // The song's path is made in path_: the song is wanted until the next one is asked for.
  MemorySong song(int position) { return songs_.song(static_cast<size_t>(position - 1), path_); }
  // Whether dissolving would make a piece of the song for output track `track`: one of each of
  // its tracks, or of a split format 0 song, one of channel 1 and of each channel it plays.
  bool has_piece(int position, int track) const {
    const SongRead& read = read_of(position);
    if (!split(position)) return track >= 1 && track <= read.header.track_count;
    return track == 1 || (track <= 16 && (read.channels >> track & 1) != 0);
  }
  // The grid by which the song's tracks after its first are written.
  MeterGrid grid_of(int position) const {
    const SongRead& read = read_of(position);
    MeterGrid grid(read.header.timebase);
    for (uint32_t i = read.first_track_from; i < read.first_track_from + read.first_track_count;
         ++i) {
      const FirstTrackMeter& meter = first_track_meters_[i];
      if (meter.in_grid) grid.apply(meter.tick, meter.numerator, meter.power);
    }
    return grid;
  }
  bool read_again(int position, int number, Track& track) {
    const SongRead& read = read_of(position);
    const size_t at = read.chunks_from + static_cast<size_t>(number - 1);
    return read_track_again(song(position), chunk_bounds_[at], chunk_bounds_[at + 1],
                            [&](slg::SmfReader& reader) { return reader.read_track(&track); });
  }
  // A format 0 song whose channels go to tracks of their own.
  bool split(int position) const {
    return !plain_ && !one_track_ && read_of(position).header.format == 0;
  }

  bool read_songs() {
    reads_.resize(static_cast<size_t>(count_));
    check_.entries.resize(static_cast<size_t>(count_) + 1);
    check_.found_count = count_;
    check_.last_found = count_;
    SongLayout layout;
    std::vector<std::string> warnings;
    for (int position = 1; position <= count_; ++position) {
      MergeEntry& e = entry(position);
      SongRead& read = reads_[static_cast<size_t>(position - 1)];
      if (!read_song(song(position), read, layout, e, warnings)) return false;
      if (!warnings.empty()) {
        result_.warnings.emplace_back(static_cast<size_t>(position - 1), std::move(warnings));
      }
      read.chunks_from = static_cast<uint32_t>(chunk_bounds_.size());
      for (uint64_t bound : layout.bounds) {
        if (bound > UINT32_MAX) return false;  // a file of over 4 GiB
        chunk_bounds_.push_back(static_cast<uint32_t>(bound));
      }
      // Songs of one medley often have the same meters as the song before: they share its.
      const SongRead* before = position > 1 ? &reads_[static_cast<size_t>(position - 2)] : nullptr;
      read.first_track_count = static_cast<uint32_t>(layout.first_track.size());
      read.first_track_from =
          shared_or_added(first_track_meters_, before != nullptr ? before->first_track_from : 0,
                          before != nullptr ? before->first_track_count : 0,
                          layout.first_track.begin(), layout.first_track.end());
      read.meter_count = static_cast<uint16_t>(std::min<size_t>(layout.meters.size(), 65535));
      read.meters_from =
          shared_or_added(meter_list_, before != nullptr ? before->meters_from : 0,
                          before != nullptr ? before->meter_count : 0, layout.meters.begin(),
                          layout.meters.begin() + read.meter_count);
      if (layout.meters.size() > read.meter_count) read.other_beats = true;  // not told apart
      check_.reference.format_type = std::max(check_.reference.format_type, e.format_type);
      check_.reference.timebase = std::max(check_.reference.timebase, e.timebase);
      const int tracks = read.header.track_count;
      if (split(position)) {
        // Channel 1's piece, with the lines of no channel, is there whatever the song plays.
        int highest = tracks > 0 ? 1 : 0;
        for (int channel = 1; channel <= 16; ++channel) {
          if ((read.channels >> channel & 1) != 0) highest = channel;
        }
        check_.highest_track = std::max(check_.highest_track, highest);
      } else {
        check_.highest_track = std::max(check_.highest_track, tracks);
      }
    }
    if (plain_) check_.reference.timebase = reads_[0].header.timebase;
    for (int position = 1; position <= count_; ++position) learn_rescale(position);
    return true;
  }

  // A song of another timebase than the merged one: its ticks go there by its first track's
  // meters, as dissolving takes them; where the bars differ, its last measure is the one of its
  // end in the merged bars.
  void learn_rescale(int position) {
    SongRead& read = reads_[static_cast<size_t>(position - 1)];
    if (read.header.timebase == reference()) return;
    read.rescale = std::make_unique<SongRescale>(read.header.timebase, reference());
    SongRescale& rescale = *read.rescale;
    for (uint32_t i = read.first_track_from; i < read.first_track_from + read.first_track_count;
         ++i) {
      const FirstTrackMeter& meter = first_track_meters_[i];
      rescale.learn_meter(meter.tick, meter.numerator, int64_t{1} << meter.power);
    }
    if (rescale.bars_differ()) {
      entry(position).last_measure = rescale.last_measure_ending_at(rescale.merged_tick(read.end));
    }
  }
  const SongRescale* rescale_of(int position) const {
    const SongRead& read = read_of(position);
    return read.rescale.get();
  }
  bool starts_in_4_4(int position) const {
    const SongRescale* rescale = rescale_of(position);
    return rescale != nullptr && rescale->needs_default_meter();
  }

  // The song's tracks read again, their lines given to `take` with the number of their track.
  template <typename Take>
  bool each_line(int position, Take&& take) {
    const SongRead& read = read_of(position);
    for (int number = 1; number <= read.header.track_count; ++number) {
      if (!read_again(position, number, track_)) return false;
      MeterGrid grid = number == 1 ? MeterGrid(read.header.timebase) : grid_of(position);
      song_track_lines(track_, number == 1, read.header.timebase, grid, partner_,
                       number == 1 && starts_in_4_4(position),
                       [&](const SongLine& line) { take(number, line); });
    }
    return true;
  }

  bool learn_facts() {
    for (int position = 1; position <= count_; ++position) {
      MergeEntry& e = entry(position);
      FactsOfLines facts(e.learn_facts(), reference(), rescale_of(position));
      int current = 0;
      if (!each_line(position, [&](int number, const SongLine& line) {
            if (number != current) {
              facts.start_track(number);
              current = number;
            }
            facts.line(line);
          })) {
        return false;
      }
      facts.finish();
    }
    return true;
  }

  // The merged position of a song's line, and whether the compiler's grid takes its meter (a
  // "@BEAT" line that linking leaves one). As linking rewrites the line where it must.
  struct Merged {
    Position position;
    bool beat = false;
    bool left_out = false;  // a tempo or meter of a song stacked on the first
  };
  Merged merged_line(const SongSequence& songs, int song_track, const SongLine& line) {
    const MergeEntry& e = entry(songs.position);
    Merged merged;
    merged.beat = line.beat;
    const Position dissolved = dissolved_position(line, reference(), rescale_of(songs.position));
    const int64_t tick = dissolved.tick;
    merged.position = {dissolved.measure + songs.offset, dissolved.beat, tick, 0};
    if (!rewrites_) return merged;
    const SongPlacement& placement = e.placement;
    if (placement.stacked) {
      // Placed by its tick in the first song's bars, without its own tempo and meters.
      merged.left_out = line.beat || line.tempo;
      const BarPosition at = entry(1).facts().meters.position_of(
          e.facts().meters.tick_of(dissolved.measure, dissolved.beat, tick));
      merged.position = {at.measure, at.beat, at.tick, 0};
      return merged;
    }
    const SongPlacement* before = songs.previous > 0 ? &entry(songs.previous).placement : nullptr;
    const bool moves_meter = before != nullptr && before->cut && song_track == 1;
    const bool meta_meter = one_track_ && song_track != 1;
    if (meta_meter && line.beat)
      merged.beat = false;  // written as "@META 58": no meter of the bars
    if (placement.clamps &&
        e.facts().meters.tick_of(dissolved.measure, dissolved.beat, tick) > placement.clamp_tick) {
      merged.position = {songs.offset + placement.span + placement.gap + 1, 1, 0, 0};
    } else if (moves_meter && line.beat && dissolved.measure == 1 && dissolved.beat == 1 &&
               tick == 0) {
      merged.position = {songs.offset, before->cut_beat, before->cut_tick, 0};
    }
    return merged;
  }

  // Puts a song's line into the block.
  bool put_line(MergedBlock& block, const SongSequence& songs, int song_track,
                const SongLine& line) {
    const Merged merged = merged_line(songs, song_track, line);
    if (merged.left_out) return true;
    Event event = event_of(line);
    const SongPlacement& placement = entry(songs.position).placement;
    if (line.channel != 0 && placement.moves_channels()) {
      event.status = moved(event.status, placement);
    }
    const bool moves =
        merged.beat && MeterGrid::moves_grid(reference(), line.numerator, line.power);
    if (line.kind != SongLine::kNote) {
      return block.line(merged.position, event, line.data, moves, nullptr, 0);
    }
    const int64_t length = dissolved_length(line, rescale_of(songs.position));
    if (length > slg::kMaxTick) return false;  // "note length too long"
    Event off = *line.off;
    if (placement.moves_channels()) off.status = moved(off.status, placement);
    return block.line(merged.position, event, line.data, false, &off,
                      static_cast<uint32_t>(length));
  }

  // A channel message's status on the channel the placement moves its channel to.
  static uint8_t moved(uint8_t status, const SongPlacement& placement) {
    const int to = placement.moved_channel((status & 0x0F) + 1);
    return static_cast<uint8_t>((status & 0xF0) | (to - 1));
  }

  // The event of a song's line as the compiler reads it from the line.
  static Event event_of(const SongLine& line) {
    Event event;
    switch (line.kind) {
      case SongLine::kEvent:
      case SongLine::kNote:
        event = *line.event;
        event.flags = 0;
        break;
      case SongLine::kEnd:
        event.status = slg::kMeta;
        event.data1 = slg::kMetaEndOfTrack;
        break;
      case SongLine::kDefaultMeter:
        event.status = slg::kMeta;
        event.data1 = slg::kMetaTimeSignature;
        event.flags = slg::kFlagDefault;
        break;
      case SongLine::kDefaultTempo:
        event.status = slg::kMeta;
        event.data1 = slg::kMetaTempo;
        event.flags = slg::kFlagDefault;
        break;
    }
    event.size = line.size;
    return event;
  }

  // A line of a song that keeps its ticks, at its tick in the merged file.
  bool put_line_at(MergedBlock& block, uint64_t tick, const SongLine& line) {
    const bool moves = line.beat && MeterGrid::moves_grid(reference(), line.numerator, line.power);
    return block.line_at(tick, event_of(line), line.data, moves, nullptr, 0);
  }

  // An event of track_ that is no channel message on a line of its own, at its tick in the
  // merged file.
  bool put_event_at(MergedBlock& block, uint64_t tick, const Event& e) {
    return put_line_at(block, tick, event_line(track_, e));
  }

  // Whether a song's lines keep their ticks and their order in the merged file, rescaled tick by
  // tick from the song's start: its bars are the merged file's, it starts in its own meter, and
  // linking rewrites none of its lines. Its NOTE lines then end where its note-offs stand.
  bool keeps_its_ticks(int position) const {
    const SongRead& read = read_of(position);
    const SongRescale* rescale = rescale_of(position);
    return !rewrites_ && !read.other_beats && own_bars(position) &&
           (rescale == nullptr || (!rescale->bars_differ() && !rescale->needs_default_meter()));
  }

  // The lines written where a song starts, into the first block.
  bool put_start_lines(MergedBlock& block, const SongSequence& songs) {
    if (!writes_song_start_lines(options_) || plain_) return true;
    SongStart start;
    start.song = &entry(songs.position);
    start.previous = songs.previous > 0 ? &entry(songs.previous) : nullptr;
    start.channels_so_far = songs.channels_so_far;
    start.offset = songs.offset;
    start.file_name = song(songs.position).shown_name;
    StartLines parsed;
    if (!parse_start_lines(song_start_lines(start, options_), reference(), parsed)) return false;
    for (const slg::TrackLine& line : parsed.lines) {
      if (line.kind == slg::TrackLine::kNote) return false;  // no such start line
      const uint8_t* data = parsed.bytes.data() + line.event.offset;
      if (!block.line(line.position, line.event, data, line.moves_grid, nullptr, 0)) return false;
    }
    return true;
  }

  // The lines of a song's own track `number` that go to block `track`, into the block.
  bool put_song_track(MergedBlock& block, const SongSequence& songs, int number, int track) {
    const int position = songs.position;
    const SongRead& read = read_of(position);
    if (number > 1 && keeps_its_ticks(position)) {
      // A later track's lines are its events and its end, in order: each is put as it is read.
      const uint64_t start = block.tick_of({songs.offset + 1, 1, 0, 0});
      const SongRescale* rescale = rescale_of(position);
      auto merged_tick = [&](uint32_t tick) {
        if (start == UINT64_MAX) return start;
        return start +
               (rescale == nullptr ? tick : static_cast<uint64_t>(rescale->merged_tick(tick)));
      };
      // Of a format 0 song's channels, only those of the block's track.
      const bool by_channel = split(position);
      auto wanted = [&](int channel) { return !by_channel || std::max(channel, 1) == track; };
      bool ok = true;
      uint32_t last = 0;
      const size_t at = read.chunks_from + static_cast<size_t>(number - 1);
      auto put = [&](const Event& e) {
        last = e.tick;
        if (!ok) return;
        const int channel = e.status < 0xF0 ? (e.status & 0x0F) + 1 : 0;
        if (by_channel && std::max(channel, 1) != track) return;
        // Most of a track: a channel message is its event as read, with no data of its own.
        ok = channel != 0 ? block.channel_at(merged_tick(e.tick), e)
                          : put_event_at(block, merged_tick(e.tick), e);
      };
      if (!read_track_again(
              song(position), chunk_bounds_[at], chunk_bounds_[at + 1],
              [&](slg::SmfReader& reader) { return reader.read_track_events(&track_, put); })) {
        return false;
      }
      const uint32_t end = std::max(track_.end_tick, last);
      return ok && (!wanted(0) || put_line_at(block, merged_tick(end), end_line(track_, end)));
    }
    const bool by_channel = split(position);
    bool ok = true;
    if (keeps_its_ticks(position)) {
      // Every line of its first track lands at the song's start and its tick rescaled, in the
      // order of its events.
      const uint64_t start = block.tick_of({songs.offset + 1, 1, 0, 0});
      const SongRescale* rescale = rescale_of(position);
      return first_track_lines(
                 position,
                 [&](const SongLine& line) {
                   if (!ok) return;
                   if (by_channel && (line.channel == 0 ? 1 : line.channel) != track) {
                     return;
                   }
                   const uint64_t tick =
                       rescale == nullptr ? line.tick
                                          : static_cast<uint64_t>(rescale->merged_tick(line.tick));
                   ok = put_line_at(block, start == UINT64_MAX ? start : start + tick, line);
                 }) &&
             ok;
    }
    if (!read_again(position, number, track_)) return false;
    MeterGrid grid = number == 1 ? MeterGrid(read.header.timebase) : grid_of(position);
    // Linking knows the piece of a split song by its channel, the block's track.
    const int linked_as = one_track_ ? number : track;
    song_track_lines(track_, number == 1, read.header.timebase, grid, partner_,
                     number == 1 && starts_in_4_4(position), [&](const SongLine& line) {
                       if (!ok) return;
                       if (by_channel && (line.channel == 0 ? 1 : line.channel) != track) return;
                       ok = put_line(block, songs, linked_as, line);
                     });
    return ok;
  }

  // The lines of a song's first track as song_track_lines gives them without NOTE lines, each
  // given to `take` as its event is read again: the song's whole track (a format 0 song's, read
  // again for each of its channels) is never held. Only the events of its first tick wait,
  // until it is known whether it opens with a meter and a tempo of its own.
  template <typename Take>
  bool first_track_lines(int position, Take&& take) {
    const SongRead& read = read_of(position);
    MeterGrid grid(read.header.timebase);
    const size_t at = read.chunks_from;
    return read_track_again(
        song(position), chunk_bounds_[at], chunk_bounds_[at + 1], [&](slg::SmfReader& reader) {
          return stream_first_track_lines(
              track_, read.header.timebase, grid, opening_,
              [&](Track& t, auto& put) { return reader.read_track_events(&t, put); }, take);
        });
  }

  // The lines of a block: output track `track` (one_track_: the one block) of every song, song
  // after song, in the order of the merged text. `conductor_only`: of the one block, only what
  // can hold a meter (the songs' starts and first tracks).
  bool walk_block(MergedBlock& block, int track, bool conductor_only, bool as_they_come) {
    SongSequence songs;
    for (int position = 1; position <= count_; ++position) {
      if (!songs.next(check_, position)) continue;
      block.begin_song(!as_they_come && (one_track_ || options_.stacks() || !own_bars(position)),
                       options_.stacks());
      if (track == 1 && !put_start_lines(block, songs)) return false;
      if (one_track_) {
        const int tracks = conductor_only ? 1 : read_of(position).header.track_count;
        for (int number = 1; number <= tracks; ++number) {
          if (has_piece(position, number) && !put_song_track(block, songs, number, 1)) return false;
        }
      } else if (has_piece(position, track)) {
        if (!split(position)) {
          if (!put_song_track(block, songs, track, track)) return false;
        } else {
          for (int number = 1; number <= read_of(position).header.track_count; ++number) {
            if (!put_song_track(block, songs, number, track)) return false;
          }
        }
      }
      if (!block.end_song()) return false;
      songs.passed(check_);
    }
    return true;
  }

  // Whether the merged file's bars are the song's own, rescaled: every meter of its first block
  // moves the bars at the merged timebase as at its own, or at neither. Then its lines lie in the
  // merged file as in the song, in time order, and before the next song's.
  bool own_bars(int position) const {
    const SongRead& read = read_of(position);
    for (uint32_t i = read.meters_from; i < read.meters_from + read.meter_count; ++i) {
      const auto [numerator, power] = meter_list_[i];
      if (MeterGrid::moves_grid(read.header.timebase, numerator, power) !=
          MeterGrid::moves_grid(reference(), numerator, power)) {
        return false;
      }
    }
    return true;
  }

  // About as many meters as the merged bars take: one where a song starts, and each change of
  // meter of its own bars after that.
  size_t merged_meters_guess() const {
    size_t meters = 1;
    for (const SongRead& read : reads_) {
      size_t changes = 0;
      const FirstTrackMeter* last = nullptr;
      for (uint32_t i = read.first_track_from; i < read.first_track_from + read.first_track_count;
           ++i) {
        const FirstTrackMeter& meter = first_track_meters_[i];
        if (!meter.in_grid) continue;
        if (last == nullptr || meter.numerator != last->numerator || meter.power != last->power) {
          ++changes;
        }
        last = &meter;
      }
      meters += std::max<size_t>(changes, 1);
    }
    return meters;
  }

  static BlockFault fault_of(const MergedBlock& block) {
    return block.fault() == BlockFault::kNone ? BlockFault::kDeclined : block.fault();
  }

  // The first block, placed as the compiler places it: as its lines come while they come in
  // time order, else held whole, its meters first. `grid` gets the merged file's bars.
  BlockFault write_first_block(slg::SmfWriter& writer, MeterGrid& grid) {
    Placing placing = Placing::kAsTheyCome;
    size_t meters_met = 0;
    {
      MeterGrid trial(reference());
      trial.reserve(merged_meters_guess());
      MergedBlock dry(nullptr, trial, Placing::kAsTheyCome);
      if (!walk_block(dry, 1, false, true)) return fault_of(dry);
      if (!dry.in_order()) placing = Placing::kByAllMeters;
      meters_met = trial.meter_count();
    }
    grid = MeterGrid(reference());
    grid.reserve(meters_met);
    if (placing == Placing::kByAllMeters) {
      MergedBlock meters(nullptr, grid, Placing::kMetersOnly);
      if (!walk_block(meters, 1, true, false)) return fault_of(meters);
    }
    if (!writer.begin()) return BlockFault::kWriteFailed;
    MergedBlock block(&writer, grid, placing);
    block.count_into(length_, true);
    if (!walk_block(block, 1, false, placing == Placing::kAsTheyCome) || !block.finish()) {
      return fault_of(block);
    }
    return BlockFault::kNone;
  }

  BlockFault write_blocks(slg::SmfWriter& writer, int& blocks) {
    const int last = one_track_ ? 1 : check_.highest_track;
    MeterGrid grid(reference());
    for (int track = 1; track <= last; ++track) {
      bool any = false;
      for (int position = 1; position <= count_ && !any; ++position) {
        any = has_piece(position, track);
      }
      if (!any) {
        if (track == 1) return BlockFault::kDeclined;
        continue;
      }
      if (track == 1) {
        if (BlockFault fault = write_first_block(writer, grid); fault != BlockFault::kNone) {
          return fault;
        }
      } else {
        if (!writer.begin()) return BlockFault::kWriteFailed;
        MergedBlock block(&writer, grid, Placing::kByAllMeters);
        block.count_into(length_, false);
        if (!walk_block(block, track, false, false) || !block.finish()) return fault_of(block);
      }
      ++blocks;
    }
    return BlockFault::kNone;
  }

  const MemorySongs& songs_;
  const MergeOptions& options_;
  slg::ByteSink& out_;
  MemoryMergeResult& result_;
  MergeCheck& check_;
  const int count_;
  const bool plain_;      // one song compiled as it stands, as the merger compiles one text
  const bool one_track_;  // a merged file of format 0
  const bool rewrites_;   // linking rewrites lines of the songs
  std::vector<SongRead> reads_;
  MergedLength length_{480};
  std::vector<uint32_t> chunk_bounds_;
  std::vector<FirstTrackMeter> first_track_meters_;
  std::vector<std::pair<uint8_t, uint8_t>> meter_list_;
  Track track_;
  std::vector<Event> opening_;  // of first_track_lines
  std::vector<uint32_t> partner_;
  std::string path_;
};

}  // namespace

MemoryMergeResult merge_in_memory(const MemorySongs& songs, const MergeOptions& options,
                                  slg::ByteSink& out) {
  MemoryMergeResult result;
  if (options.stop_after_linking || options.describe_songs) return result;
  MemoryMerge merge(songs, options, out, result);
  result.end = merge.run();
  return result;
}

MemoryMergeResult merge_in_memory(const std::vector<MemorySong>& songs, const MergeOptions& options,
                                  slg::ByteSink& out) {
  struct Listed : MemorySongs {
    explicit Listed(const std::vector<MemorySong>& listed) : songs(listed) {}
    size_t count() const override { return songs.size(); }
    MemorySong song(size_t index, std::string&) const override { return songs[index]; }
    const std::vector<MemorySong>& songs;
  };
  return merge_in_memory(Listed(songs), options, out);
}

}  // namespace quon
