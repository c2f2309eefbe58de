/*
 * Reads an SMF once into a SongMap and answers questions about it by tick and by bar.
 * read_song_map goes through the tracks in order: the first gives the meters, tempi and title, and
 * each one adds its lanes, its markers and its end. Bars and tempo times are worked out last,
 * since they need the whole song. The lookups further down are binary searches that lean on what
 * the reading set up: changes and notes in tick order, a tempo at tick 0, and the running latest
 * ends of each lane.
 */
#include "tools/quon-view/song_map.h"

#include <algorithm>
#include <array>

#include "libs/slg/byte_stream.h"
#include "libs/slg/meter_grid.h"
#include "libs/slg/smf_reader.h"
#include "libs/slg/track.h"

namespace quon {

namespace {

constexpr uint8_t kMetaName = 0x03;
constexpr uint8_t kMetaInstrument = 0x04;
constexpr uint8_t kMetaMarker = 0x06;
// Bar numbers stay ints with room for the one after the last.
constexpr int64_t kMostBars = 0x7FFFFFFE;
constexpr uint64_t kReadingStep = 4 << 20;  // bytes read between two looks at the keys

// The file's bytes for the reader, with a look at the keys now and then.
class WatchedSource : public slg::ByteSource {
 public:
  WatchedSource(std::string_view data, const StopAsked& stop)
      : in_(data), watch_(stop, kReadingStep) {}
  size_t read(void* destination, size_t n) override {
    // A stop looks to the reader like the end of the data; failed() tells the two apart.
    return watch_.stop_after(n) ? 0 : in_.read(destination, n);
  }
  bool failed() const override { return watch_.stopped(); }
  bool can_seek() const override { return true; }
  bool seek(uint64_t offset) override { return in_.seek(offset); }
  bool stopped() const { return watch_.stopped(); }

 private:
  slg::MemorySource in_;
  StopWatch watch_;
};

std::string event_text(const slg::Track& track, const slg::Event& event) {
  // A copy, because read_song_map reads the next track into the same Track.
  return std::string(reinterpret_cast<const char*>(track.bytes.data()) + event.offset, event.size);
}

uint32_t last_tick(const slg::Track& track) {
  uint32_t end = track.end_tick;
  // An event may lie past the track's stated end. The last event is the latest one as long as the
  // events are in tick order.
  if (!track.events.empty()) end = std::max(end, track.events.back().tick);
  return end;
}

// The conductor's meters and tempi: they make the bars and the clock of every track.
void read_conductor(const slg::Track& track, SongMap& song, slg::MeterGrid& grid) {
  for (const slg::Event& e : track.events) {
    if (e.status != slg::kMeta) continue;
    const uint8_t* data = track.bytes.data() + e.offset;
    // The size is checked before the data is read. The second byte is a power of two: 6 and 3 mean
    // 6/8. The grid and the list of meters take the same changes, so that they agree.
    if (e.data1 == slg::kMetaTimeSignature && e.size == 4 && data[1] <= 31 &&
        slg::MeterGrid::moves_grid(song.timebase, data[0], data[1])) {
      grid.apply(e.tick, data[0], data[1]);
      song.meters.push_back({e.tick, data[0], 1 << data[1]});
    } else if (e.data1 == slg::kMetaTempo && e.size == 3) {
      // Three bytes, the highest first: 07 A1 20 is 500000 microseconds a quarter note. Zero is
      // passed over, as time would stand still under it. The seconds stay 0 until time_tempi fills
      // them in.
      uint32_t microseconds = data[0] << 16 | data[1] << 8 | data[2];
      if (microseconds != 0) song.tempos.push_back({e.tick, microseconds, 0, true});
    }
  }
}

// One lane per channel that plays notes; each note-off ends the earliest note still sounding on
// its key, as slgc pairs them. The notes sounding on a key are a queue threaded through the
// lane's notes (`following`), so that a track costs no more than its notes.
void read_lanes(const slg::Track& track, int number, const std::string& name, SongMap& song) {
  constexpr uint32_t kNone = UINT32_MAX;
  struct Queue {
    uint32_t first = kNone, last = kNone;
  };
  std::array<int, 16> lane_of_channel;
  lane_of_channel.fill(-1);
  // One queue for each key of each channel; the index needs keys below 128.
  std::vector<Queue> sounding(16 * 128);
  std::array<std::vector<uint32_t>, 16> following;  // per channel, the note after each one
  for (const slg::Event& e : track.events) {
    uint8_t kind = e.status & 0xF0;
    if (kind != 0x80 && kind != 0x90) continue;
    int channel = e.status & 0x0F;
    Queue& on_key = sounding[static_cast<size_t>(channel * 128 + e.data1)];
    std::vector<uint32_t>& next = following[static_cast<size_t>(channel)];
    // A note-on with velocity 0 is a release and goes to the branch below.
    if (kind == 0x90 && e.data2 > 0) {
      if (lane_of_channel[channel] < 0) {
        // An index and not a pointer, since song.lanes may move its lanes as it grows.
        lane_of_channel[channel] = static_cast<int>(song.lanes.size());
        song.lanes.push_back(Lane{number, channel + 1, name, {}, {}});
      }
      Lane& lane = song.lanes[static_cast<size_t>(lane_of_channel[channel])];
      uint32_t index = static_cast<uint32_t>(lane.notes.size());
      // Notes and `next` grow together, so one index serves both. The end is the start until a
      // release or the end of the track sets it.
      lane.notes.push_back({e.tick, e.tick, e.data1});
      next.push_back(kNone);
      if (on_key.last != kNone) {
        // A key struck again while it sounds waits its turn: struck at 0 and 480, released at 960
        // and 1440, it gives the notes 0 to 960 and 480 to 1440.
        next[on_key.last] = index;
      } else {
        on_key.first = index;
      }
      on_key.last = index;
    } else if (on_key.first != kNone) {
      // A queue with a note in it means that the channel has its lane, so the index is not -1. A
      // release with nothing sounding is passed over.
      song.lanes[static_cast<size_t>(lane_of_channel[channel])].notes[on_key.first].end = e.tick;
      on_key.first = next[on_key.first];
      // Without this the next strike would be linked behind a finished note and `first` would stay
      // empty, so that no release could find it.
      if (on_key.first == kNone) on_key.last = kNone;
    }
  }
  uint32_t end = last_tick(track);
  for (int channel = 0; channel < 16; ++channel) {
    if (lane_of_channel[channel] < 0) continue;
    Lane& lane = song.lanes[static_cast<size_t>(lane_of_channel[channel])];
    const std::vector<uint32_t>& next = following[static_cast<size_t>(channel)];
    for (int key = 0; key < 128; ++key) {
      for (uint32_t index = sounding[static_cast<size_t>(channel * 128 + key)].first;
           index != kNone; index = next[index]) {
        lane.notes[index].end = end;  // never released: it sounds to the end of its track
      }
    }
    // The latest end among the notes up to each one, for which the ends must be final: ends of
    // 960, 480 and 1200 give 960, 960 and 1200. The values never fall, so keys_in_span can search
    // them.
    lane.latest_ends.resize(lane.notes.size());
    uint32_t latest = 0;
    for (size_t i = 0; i < lane.notes.size(); ++i) {
      latest = std::max(latest, lane.notes[i].end);
      lane.latest_ends[i] = latest;
    }
  }
  // Lanes were added as their channels first played; this puts the ones of this track, the last in
  // the list, in channel order. It has to come last, as it makes the indices in lane_of_channel
  // stale.
  std::stable_sort(song.lanes.end() - std::count_if(lane_of_channel.begin(), lane_of_channel.end(),
                                                    [](int lane) { return lane >= 0; }),
                   song.lanes.end(),
                   [](const Lane& a, const Lane& b) { return a.channel < b.channel; });
}

// The track's name event, or nothing.
std::string name_event(const slg::Track& track) {
  for (const slg::Event& e : track.events) {
    if (e.status == slg::kMeta && e.data1 == kMetaName) return event_text(track, e);
  }
  return {};
}

std::string track_name(const slg::Track& track) {
  std::string instrument;
  for (const slg::Event& e : track.events) {
    if (e.status != slg::kMeta) continue;
    // A name event wins even after an instrument name, and even when it is empty.
    if (e.data1 == kMetaName) return event_text(track, e);
    if (e.data1 == kMetaInstrument && instrument.empty()) instrument = event_text(track, e);
  }
  return instrument;
}

// The bars up to the one the song ends in: an end on a bar line closes the bar before it, as in
// the song's SLG text.
void count_bars(SongMap& song) {
  const slg::MeterGrid& grid = song.grid;
  // In 4/4 with a timebase of 480, an end at 3840 gives 2 bars and one at 3841 gives 3. An end at
  // tick 0 has no bar before it and is kept out of the first case.
  slg::Position last = song.end_tick > 0 && grid.starts_measure(song.end_tick)
                           ? grid.position_before_bar(song.end_tick)
                           : grid.position_of(song.end_tick);
  song.bars = static_cast<int>(std::clamp<int64_t>(last.measure, 1, kMostBars));
}

void time_tempi(SongMap& song) {
  if (song.tempos.empty() || song.tempos.front().tick > 0) {
    // The default of SMF, 120 quarter notes a minute, marked false where tempi from the file are
    // marked true. From here on the list is not empty and begins at tick 0, as tempo_at and
    // seconds_at need.
    song.tempos.insert(song.tempos.begin(), TempoChange{0, 500000, 0, false});
  }
  for (size_t i = 1; i < song.tempos.size(); ++i) {
    const TempoChange& before = song.tempos[i - 1];
    // Each time builds on the one before, so the order matters. With a timebase of 480, a change
    // at tick 960 after 500000 microseconds a quarter comes at 1 second.
    song.tempos[i].seconds =
        before.seconds + static_cast<double>(song.tempos[i].tick - before.tick) *
                             before.microseconds / 1e6 / song.timebase;
  }
}

}  // namespace

Outcome read_song_map(std::string_view smf, SongMap& song, const StopAsked& stop,
                      Reading& reading) {
  song = SongMap{};
  reading = Reading::kDone;
  WatchedSource in(smf, stop);
  slg::SmfReader reader(in);
  auto refused = [&] {
    // A stop also makes the reader fail, so it is asked about first. Either way the song is left
    // half filled, without its bars and tempo times.
    if (!in.stopped()) return Outcome::Failed(reader.error());
    reading = Reading::kStopped;
    return Outcome::Failed(std::string("stopped"));
  };
  slg::SmfHeader header;
  if (!reader.read_header(&header)) return refused();
  song.format = header.format;
  song.timebase = header.timebase;
  song.track_count = header.track_count;
  song.grid = slg::MeterGrid(header.timebase);
  slg::Track track;
  for (int t = 0; t < header.track_count; ++t) {
    if (!reader.read_track(&track)) return refused();
    if (t == 0) {
      read_conductor(track, song, song.grid);
      song.title = name_event(track);
    }
    read_lanes(track, t + 1, track_name(track), song);
    for (const slg::Event& e : track.events) {
      if (e.status == slg::kMeta && e.data1 == kMetaMarker)
        song.markers.push_back({e.tick, event_text(track, e)});
    }
    song.end_tick = std::max(song.end_tick, last_tick(track));
  }
  // Each track added its markers behind those of the track before; markers at the same tick keep
  // that order.
  std::stable_sort(song.markers.begin(), song.markers.end(),
                   [](const Marker& a, const Marker& b) { return a.tick < b.tick; });
  count_bars(song);
  time_tempi(song);
  return Outcome::Done();
}

uint32_t bar_start(const SongMap& song, int bar) {
  slg::Position start;
  // The bar after the last is allowed: its start is where the last bar ends.
  start.measure = std::clamp(bar, 1, song.bars + 1);
  uint32_t tick = 0;
  return song.grid.tick_of(start, &tick) ? tick : slg::kMaxTick;
}

int bar_of_tick(const SongMap& song, uint32_t tick) {
  // A tick past the end counts as in the last bar.
  return static_cast<int>(std::clamp<int64_t>(song.grid.position_of(tick).measure, 1, song.bars));
}

const TempoChange& tempo_at(const SongMap& song, uint32_t tick) {
  auto after = std::upper_bound(song.tempos.begin(), song.tempos.end(), tick,
                                [](uint32_t t, const TempoChange& c) { return t < c.tick; });
  // The search finds the first change after `tick`, so a change at `tick` itself already holds.
  // The reference points into song.tempos and lasts until that list changes.
  return after == song.tempos.begin() ? song.tempos.front() : *(after - 1);
}

double seconds_at(const SongMap& song, uint32_t tick) {
  const TempoChange& tempo = tempo_at(song, tick);
  return tempo.seconds +
         static_cast<double>(tick - tempo.tick) * tempo.microseconds / 1e6 / song.timebase;
}

MeterChange meter_at(const SongMap& song, uint32_t tick) {
  auto after = std::upper_bound(song.meters.begin(), song.meters.end(), tick,
                                [](uint32_t t, const MeterChange& c) { return t < c.tick; });
  // No default is put into the list of meters, so a tick before the first change gets a default
  // MeterChange.
  return after == song.meters.begin() ? MeterChange{} : *(after - 1);
}

namespace {

// The notes that begin before `start` and those that begin before `end`.
void bounds(const Lane& lane, uint32_t start, uint32_t end, size_t& first, size_t& last) {
  auto by_start = [](const NoteSpan& note, uint32_t tick) { return note.start < tick; };
  first = static_cast<size_t>(
      std::lower_bound(lane.notes.begin(), lane.notes.end(), start, by_start) - lane.notes.begin());
  // Searching on from `first` keeps `last` from falling below it, even for an end before the
  // start.
  last =
      static_cast<size_t>(std::lower_bound(lane.notes.begin() + static_cast<std::ptrdiff_t>(first),
                                           lane.notes.end(), end, by_start) -
                          lane.notes.begin());
}

}  // namespace

NotesInSpan notes_in_span(const Lane& lane, uint32_t start, uint32_t end) {
  size_t first = 0, last = 0;
  bounds(lane, start, end, first, last);
  NotesInSpan found;
  found.struck = static_cast<int>(last - first);
  // One look is enough: the entry before `first` holds the latest end of all earlier notes. A note
  // that ends right at `start` no longer sounds.
  found.sounding = found.struck > 0 || (first > 0 && lane.latest_ends[first - 1] > start);
  return found;
}

bool keys_in_span(const Lane& lane, uint32_t start, uint32_t end, int& lowest, int& highest) {
  size_t first = 0, last = 0;
  bounds(lane, start, end, first, last);
  // Before the first note whose latest end passes `start`, every note has ended by then.
  auto passes =
      std::upper_bound(lane.latest_ends.begin(),
                       lane.latest_ends.begin() + static_cast<std::ptrdiff_t>(first), start);
  // Values outside the keys 0 to 127, which the first note found replaces; they are what the
  // caller gets along with false.
  lowest = 128;
  highest = -1;
  for (size_t i = static_cast<size_t>(passes - lane.latest_ends.begin()); i < last; ++i) {
    const NoteSpan& note = lane.notes[i];
    // The latest end may belong to an earlier note: with ends of 960 and 480 and a start of 700,
    // the search begins at the first note and the second must still be left out.
    if (i < first && note.end <= start) continue;
    lowest = std::min<int>(lowest, note.key);
    highest = std::max<int>(highest, note.key);
  }
  return highest >= 0;
}

}  // namespace quon
