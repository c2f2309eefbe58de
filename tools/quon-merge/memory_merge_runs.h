// The events of the songs a merged block holds until their place comes (memory_merge.cc), kept
// in a few bytes each instead of an Event: a song of millions of events held whole (the tracks
// of a song that follow one another in one block) then fits beside its file. A song's events
// come as its lines give them, each line's event with the off of its NOTE line, which waits
// until the lines pass its tick. They are kept as runs in playing order, a new run where a line
// comes before the one above it (each track of the song starts again at its start), and given
// back in playing order by merging the runs of every song that waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "libs/slg/track.h"

namespace quon {

class HeldRuns {
 public:
  // The place of an event in playing order: its tick, then the order of its line.
  static uint64_t key_of(const slg::Event& e) { return uint64_t{e.tick} << 32 | e.seq; }

  // Whether `e` can be held here: all an event is but its `offset` (a channel message has no
  // data or flags of its own); else the caller holds it its own way.
  static bool holds(const slg::Event& e);

  // A line's event of the song being held, its data `data` (e.size bytes), and the off `ending`
  // of its NOTE line or null.
  void add(const slg::Event& e, const uint8_t* data, const slg::Event* ending);
  // The runs the song being held has so far.
  size_t song_runs() const { return song_runs_.size() + (run_open_ ? 1 : 0); }
  bool song_empty() const { return song_runs() == 0 && offs_.empty(); }
  // The least place of the held song's events other than an end of track (UINT64_MAX: none).
  uint64_t song_first() const { return song_first_; }
  // The song's events so far, each to `take(const Event&, const uint8_t* data)` in no order,
  // and forgotten: the caller holds the rest of the song its own way.
  template <typename Take>
  void give_back_song(Take&& take);
  // The song is all there: its events wait with those of the songs before.
  void end_song();

  // Whether no event waits.
  bool empty() const { return waiting_.empty(); }
  // The first waiting event in playing order and its data; they hold until pop().
  const slg::Event& next() const { return waiting_.front().event; }
  const uint8_t* next_data() const { return waiting_.front().data; }
  uint64_t next_key() const { return waiting_.front().key; }
  void pop();

 private:
  struct Place {
    size_t chunk = 0;
    size_t offset = 0;
    bool operator==(const Place&) const = default;
  };
  struct Run {
    Place begin;
    Place end;
  };
  struct Chunk {
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;
    size_t used = 0;
  };
  // A run being given back: where it is, and its event there, decoded.
  struct Cursor {
    Place at;
    Place end;
    size_t order = 0;  // of the run, among all: ties go to the earlier
    uint64_t key = 0;  // of `event`
    slg::Event event;
    const uint8_t* data = nullptr;
  };

  void append(const slg::Event& e, const uint8_t* data);
  void close_run();
  // The next event of `cursor`'s run into it; false at the run's end.
  bool decode(Cursor& cursor) const;
  static bool later(const Cursor& a, const Cursor& b) {
    return a.key != b.key ? a.key > b.key : a.order > b.order;
  }
  // The cursor at `at` goes down the heap of waiting_ to its place.
  void sift_down(size_t at);
  void free_passed_chunks();

  std::vector<Chunk> chunks_;  // chunks_[i].bytes null once passed
  // The song being held: its closed runs, the open one, and the offs waiting for the lines.
  std::vector<Run> song_runs_;
  bool run_open_ = false;
  Run open_;
  uint64_t run_last_key_ = 0;
  uint32_t run_tick_ = 0;
  uint32_t run_seq_ = 0;
  std::vector<slg::Event> offs_;  // a heap: the earliest first
  uint64_t song_first_ = UINT64_MAX;
  size_t runs_made_ = 0;
  // The runs of the songs that are all there, as a heap of their cursors: the earliest first.
  std::vector<Cursor> waiting_;
};

template <typename Take>
void HeldRuns::give_back_song(Take&& take) {
  close_run();
  const Place from = song_runs_.empty() ? Place{} : song_runs_.front().begin;
  for (size_t i = 0; i < song_runs_.size(); ++i) {
    Cursor cursor;
    cursor.at = song_runs_[i].begin;
    cursor.end = song_runs_[i].end;
    while (decode(cursor)) take(static_cast<const slg::Event&>(cursor.event), cursor.data);
  }
  for (const slg::Event& off : offs_) take(off, static_cast<const uint8_t*>(nullptr));
  if (!song_runs_.empty()) {
    // The song's bytes are the last ones held: they go, those of the songs before stay.
    chunks_.resize(from.chunk + 1);
    chunks_[from.chunk].used = from.offset;
  }
  song_runs_.clear();
  offs_.clear();
  song_first_ = UINT64_MAX;
}

}  // namespace quon
