/*
 * Packs a held song's events into byte chunks as differences from the event before, and unpacks
 * them one at a time while merging runs. add() feeds lines and the offs due between them to
 * append(); end_song() turns the closed runs into cursors on the heap `waiting_`, and pop() moves
 * the earliest cursor on. Places name chunks by index, so a passed chunk loses its bytes but keeps
 * its slot. append() and decode() share one byte layout and have to change together.
 */
#include "memory_merge_runs.h"

#include <algorithm>
#include <cstring>

namespace quon {

namespace {

// Bytes a chunk holds: a few hundred thousand events, few enough chunks to pass over.
constexpr size_t kChunkBytes = size_t{1} << 20;
// The most an event takes beside its data: status, tick (5), order (10), two bytes, size (5).
constexpr size_t kMostBesideData = 1 + 5 + 10 + 2 + 5;

// Seven bits a byte, lowest first, the top bit set on all but the last: 300 goes out as 0xAC 0x02,
// and 0 still takes one byte.
uint8_t* put_number(uint8_t* p, uint64_t value) {
  while (value >= 0x80) {
    *p++ = static_cast<uint8_t>(value | 0x80);
    value >>= 7;
  }
  *p++ = static_cast<uint8_t>(value);
  return p;
}

uint64_t take_number(const uint8_t*& p) {
  uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t b = *p++;
    value |= uint64_t{b & 0x7Fu} << shift;
    if (b < 0x80) return value;
  }
}

}  // namespace

// decode() fills in what is not stored: data2 as 0 from status 0xF0 up, flags and size as 0 below
// it. An event with anything else there would come back changed.
bool HeldRuns::holds(const slg::Event& e) {
  return e.status >= 0xF0 ? e.data2 == 0 : e.flags == 0 && e.size == 0;
}

void HeldRuns::add(const slg::Event& e, const uint8_t* data, const slg::Event* ending) {
  const uint64_t key = key_of(e);
  // Closing also puts the waiting offs into the run they belong to. A line with an equal key stays
  // in the run.
  if (run_open_ && key < run_last_key_) close_run();
  // The offs that end before this line go out before it.
  while (!offs_.empty() && key_of(offs_.front()) < key) {
    std::pop_heap(offs_.begin(), offs_.end(),
                  [](const slg::Event& a, const slg::Event& b) { return key_of(a) > key_of(b); });
    append(offs_.back(), nullptr);
    offs_.pop_back();
  }
  append(e, data);
  if (!(e.status == slg::kMeta && e.data1 == slg::kMetaEndOfTrack)) {
    song_first_ = std::min(song_first_, key);
  }
  if (ending != nullptr) {
    offs_.push_back(*ending);
    std::push_heap(offs_.begin(), offs_.end(),
                   [](const slg::Event& a, const slg::Event& b) { return key_of(a) > key_of(b); });
  }
}

void HeldRuns::append(const slg::Event& e, const uint8_t* data) {
  const size_t data_size = e.status >= 0xF0 ? e.size : 0;
  const size_t most = kMostBesideData + data_size;
  // An event has to lie whole in one chunk, since decode() reads it straight through and hands out
  // a pointer to its data. Data of 1500000 bytes gets a chunk of 1500023.
  if (chunks_.empty() || chunks_.back().capacity - chunks_.back().used < most) {
    Chunk chunk;
    chunk.capacity = std::max(kChunkBytes, most);
    chunk.bytes = std::make_unique_for_overwrite<uint8_t[]>(chunk.capacity);
    chunks_.push_back(std::move(chunk));
  }
  Chunk& chunk = chunks_.back();
  if (!run_open_) {
    run_open_ = true;
    open_.begin = {chunks_.size() - 1, chunk.used};
    // The first event's differences are taken from zero, so a new cursor needs nothing from the
    // run before.
    run_tick_ = 0;
    run_seq_ = 0;
  }
  uint8_t* p = chunk.bytes.get() + chunk.used;
  *p++ = e.status;
  p = put_number(p, e.tick - run_tick_);
  // The order can fall within a run when the tick rises, so the low bit carries the sign: 5 is
  // stored as 10, -5 as 9, which decode() turns back by (9 + 1) >> 1.
  const int64_t step = int64_t{e.seq} - int64_t{run_seq_};
  p = put_number(p, step >= 0 ? uint64_t(step) << 1 : (uint64_t(-step) << 1) - 1);
  *p++ = e.data1;
  if (e.status < 0xF0) {
    *p++ = e.data2;
  } else {
    *p++ = e.flags;
    p = put_number(p, e.size);
    if (data_size > 0) memcpy(p, data, data_size);
    p += data_size;
  }
  chunk.used = static_cast<size_t>(p - chunk.bytes.get());
  open_.end = {chunks_.size() - 1, chunk.used};
  run_tick_ = e.tick;
  run_seq_ = e.seq;
  run_last_key_ = key_of(e);
}

void HeldRuns::close_run() {
  if (!run_open_) return;
  // What still waits of the offs ends after every line of the run: it closes the run.
  std::sort(offs_.begin(), offs_.end(),
            [](const slg::Event& a, const slg::Event& b) { return key_of(a) < key_of(b); });
  for (const slg::Event& off : offs_) append(off, nullptr);
  offs_.clear();
  song_runs_.push_back(open_);
  run_open_ = false;
}

bool HeldRuns::decode(Cursor& cursor) const {
  // A run can cross chunks. Its end is tested first: where that is also the end of the last chunk,
  // stepping on would pass it and index beyond chunks_.
  while (!(cursor.at == cursor.end) && cursor.at.offset == chunks_[cursor.at.chunk].used) {
    cursor.at = {cursor.at.chunk + 1, 0};
  }
  if (cursor.at == cursor.end) return false;
  const uint8_t* start = chunks_[cursor.at.chunk].bytes.get() + cursor.at.offset;
  const uint8_t* p = start;
  slg::Event& e = cursor.event;
  e.status = *p++;
  e.tick += static_cast<uint32_t>(take_number(p));
  const uint64_t step = take_number(p);
  e.seq = (step & 1) == 0 ? e.seq + static_cast<uint32_t>(step >> 1)
                          : e.seq - static_cast<uint32_t>((step + 1) >> 1);
  e.data1 = *p++;
  if (e.status < 0xF0) {
    e.data2 = *p++;
    e.flags = 0;
    e.size = 0;
    cursor.data = nullptr;
  } else {
    e.data2 = 0;
    e.flags = *p++;
    e.size = static_cast<uint32_t>(take_number(p));
    cursor.data = p;
    p += e.size;
  }
  e.offset = 0;
  cursor.key = key_of(e);
  // `at` now lies behind the event but still names its chunk, which keeps that chunk's bytes while
  // `data` points into them.
  cursor.at.offset += static_cast<size_t>(p - start);
  return true;
}

void HeldRuns::end_song() {
  close_run();
  for (const Run& run : song_runs_) {
    Cursor cursor;
    cursor.at = run.begin;
    cursor.end = run.end;
    cursor.order = runs_made_++;
    if (!decode(cursor)) continue;
    waiting_.push_back(cursor);
    std::push_heap(waiting_.begin(), waiting_.end(), later);
  }
  song_runs_.clear();
  song_first_ = UINT64_MAX;
}

void HeldRuns::pop() {
  // The first run's next event takes its place, and goes down as far as it is later: mostly
  // not at all, a run's events coming together.
  Cursor& first = waiting_.front();
  const size_t chunk = first.at.chunk;
  const bool more = decode(first);
  const bool moved = !more || first.at.chunk != chunk;
  if (!more) {
    // The last cursor fills the gap; a sole cursor is assigned to itself, and the heap ends empty.
    first = waiting_.back();
    waiting_.pop_back();
  }
  if (!waiting_.empty()) sift_down(0);
  if (moved) free_passed_chunks();
}

void HeldRuns::sift_down(size_t at) {
  const size_t size = waiting_.size();
  for (;;) {
    size_t child = 2 * at + 1;
    if (child >= size) return;
    if (child + 1 < size && later(waiting_[child], waiting_[child + 1])) ++child;
    if (!later(waiting_[at], waiting_[child])) return;
    std::swap(waiting_[at], waiting_[child]);
    at = child;
  }
}

void HeldRuns::free_passed_chunks() {
  if (waiting_.empty() && song_empty()) {
    chunks_.clear();
    return;
  }
  // Chunks before every place still wanted: each waiting run's and the held song's.
  size_t wanted = chunks_.size();
  // Cursors in chunks 3 and 5 and a song begun in 6 give 3: chunks 0 to 2 lose their bytes.
  for (const Cursor& cursor : waiting_) wanted = std::min(wanted, cursor.at.chunk);
  if (!song_runs_.empty()) wanted = std::min(wanted, song_runs_.front().begin.chunk);
  if (run_open_) wanted = std::min(wanted, open_.begin.chunk);
  if (!chunks_.empty()) wanted = std::min(wanted, chunks_.size() - 1);  // still written
  for (size_t i = 0; i < wanted; ++i) chunks_[i].bytes.reset();
}

}  // namespace quon
