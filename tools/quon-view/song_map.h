// What the picture of a Standard MIDI File is drawn from: its bars, its meter, tempo and marker
// changes, and one lane of notes per track and channel. It is read once, with slgc's SMF reader
// and measure grid, so the bars are those of the file's SLG text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/outcome.h"
#include "libs/slg/meter_grid.h"
#include "tools/quon-view/stop_keys.h"

namespace quon {

// A note from its note-on to the note-off that ends it (or the end of its track).
struct NoteSpan {
  uint32_t start = 0;
  uint32_t end = 0;
  uint8_t key = 0;
};

struct Lane {
  int track = 0;                      // from 1
  int channel = 0;                    // 1 to 16
  std::string name;                   // the track's name as the file has it (Shift-JIS by custom)
  std::vector<NoteSpan> notes;        // by their start, in file order at one tick
  std::vector<uint32_t> latest_ends;  // the latest end among notes[0..i]
};

struct MeterChange {
  uint32_t tick = 0;
  int numerator = 4;
  int denominator = 4;
};

struct TempoChange {
  uint32_t tick = 0;
  uint32_t microseconds = 500000;  // per quarter note
  double seconds = 0;              // from the start of the song to this change
  bool in_file = true;             // false for the default of 120 before the first tempo event
};

struct Marker {
  uint32_t tick = 0;
  std::string text;
};

struct SongMap {
  int format = 1;
  int timebase = 480;
  int track_count = 0;
  uint32_t end_tick = 0;     // the latest end of a track
  std::string title;         // the first track's name, as the file has it
  slg::MeterGrid grid{480};  // measure|beat|tick of a tick, as the SLG text writes it
  int bars = 1;              // up to the one the song ends in; each bar's start comes from the grid
  std::vector<MeterChange> meters;  // the conductor's meters that move the bars
  std::vector<TempoChange> tempos;  // the conductor's tempi, the first at tick 0
  std::vector<Marker> markers;      // marker events of every track, by tick
  std::vector<Lane> lanes;          // by track, then channel

  int bar_count() const { return bars; }
};

// Reads the map of an SMF held in memory; the reader's message when it is refused. `stop` is
// asked every few megabytes read.
Outcome read_song_map(std::string_view smf, SongMap& song, const StopAsked& stop, Reading& reading);
inline Outcome read_song_map(std::string_view smf, SongMap& song) {
  Reading reading = Reading::kDone;
  return read_song_map(smf, song, {}, reading);
}

// The tick where a bar (from 1) begins; bar_count() + 1 gives the end of the last bar. Bars are
// not held one by one: a small file can have a great many of them (at a timebase of 1, say).
uint32_t bar_start(const SongMap& song, int bar);

// The bar (from 1) that holds a tick; ticks at or past the end are in the last bar.
int bar_of_tick(const SongMap& song, uint32_t tick);

// Seconds from the start of the song to a tick.
double seconds_at(const SongMap& song, uint32_t tick);

// The tempo and the meter in force at a tick.
const TempoChange& tempo_at(const SongMap& song, uint32_t tick);
MeterChange meter_at(const SongMap& song, uint32_t tick);

// The notes of a lane in [start, end): how many begin there, and whether any sounds there at all.
// Cheap (two binary searches), for every cell of the picture.
struct NotesInSpan {
  int struck = 0;
  bool sounding = false;
};
NotesInSpan notes_in_span(const Lane& lane, uint32_t start, uint32_t end);

// The lowest and highest key that sounds in [start, end); false when none does. It visits the
// notes that sound there and those that pass over them, so it is for one cell at a time.
bool keys_in_span(const Lane& lane, uint32_t start, uint32_t end, int& lowest, int& highest);

}  // namespace quon
