/*
 * Checks HeldRuns against a plain list sorted by key, on songs drawn from fixed seeds.
 * song_lines() gives each line to HeldRuns and keeps its own copy of the events; given_back()
 * drains what waits, and expect_same() compares the two, data included. One test lets three songs
 * wait together and merges them; the other takes a song back half way and looks whether its
 * neighbours are unharmed.
 */
#include "memory_merge_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quon {
namespace {

using slg::Event;

// An event as the test knows it, its data beside it.
struct Held {
  Event event;
  std::string data;
};

uint32_t pick(std::mt19937& random, uint32_t below) {
  return static_cast<uint32_t>(random() % below);
}

uint64_t key_of(const Held& h) {
  return HeldRuns::key_of(h.event);
}

std::vector<Held> given_back(HeldRuns& runs) {
  std::vector<Held> out;
  while (!runs.empty()) {
    const Event& e = runs.next();
    const char* data = reinterpret_cast<const char*>(runs.next_data());
    // Copied before pop(), after which neither the event nor its data hold. A channel message
    // comes with null data.
    out.push_back({e, data == nullptr ? std::string() : std::string(data, e.size)});
    runs.pop();
  }
  return out;
}

void expect_same(const std::vector<Held>& want, const std::vector<Held>& got) {
  // A failed ASSERT leaves this function before the loop could index past the shorter list.
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const Event& a = want[i].event;
    const Event& b = got[i].event;
    EXPECT_EQ(a.tick, b.tick) << i;
    EXPECT_EQ(a.seq, b.seq) << i;
    EXPECT_EQ(a.status, b.status) << i;
    EXPECT_EQ(a.data1, b.data1) << i;
    EXPECT_EQ(a.data2, b.data2) << i;
    EXPECT_EQ(a.flags, b.flags) << i;
    EXPECT_EQ(a.size, b.size) << i;
    EXPECT_EQ(want[i].data, got[i].data) << i;
  }
}

// A song's lines as a block gives them: tracks one after another, each from its start in time
// order (with now and then a line that goes back), notes with offs, metas and sysex with data
// of every length. The lines' order counts on from `seq`.
std::vector<Held> song_lines(std::mt19937& random, int tracks, int lines, uint32_t& seq,
                             HeldRuns& runs) {
  std::vector<Held> all;
  for (int track = 0; track < tracks; ++track) {
    uint32_t tick = pick(random, 100);
    for (int i = 0; i < lines; ++i) {
      const uint32_t r = pick(random, 100);
      // Of 100 values of r, 3 halve the tick, which can break a track into more runs; 47 keep it,
      // 40 add up to 19, and 10 add up to 99999.
      tick = r < 3 ? tick / 2
                   : tick + (r < 50   ? 0
                             : r < 90 ? pick(random, 20)
                                      : pick(random, 100000));
      Event e;
      e.tick = tick;
      e.seq = seq;
      // The line takes the even number and leaves the odd one to its off, so no two keys are alike
      // and sorting by key has one possible outcome.
      seq += 2;
      std::string data;
      if (r % 7 == 0) {
        e.status = r % 2 == 0 ? slg::kMeta : slg::kSysex;
        e.data1 = r % 2 == 0 ? static_cast<uint8_t>(pick(random, 128)) : 0;
        e.flags = pick(random, 4) == 0 ? slg::kFlagDefault : 0;
        // Now and then more than a chunk holds.
        data.assign(pick(random, 300) == 0 ? 1500000 + pick(random, 8) : pick(random, 8),
                    static_cast<char>(random()));
        // At most eight bytes are drawn anew, spread over the whole: each one of 7 bytes, but
        // every 187501st of 1500000.
        for (size_t k = 0; k < data.size(); k += 1 + data.size() / 8) {
          data[k] = static_cast<char>(random());
        }
        e.size = static_cast<uint32_t>(data.size());
      } else {
        // 0x80 to 0xEF are the channel messages, for which holds() wants flags and size left at 0.
        e.status = static_cast<uint8_t>(0x80 + pick(random, 0x70));
        e.data1 = static_cast<uint8_t>(pick(random, 128));
        e.data2 = static_cast<uint8_t>(pick(random, 128));
      }
      Event off;
      const bool note = (e.status & 0xF0) == 0x90 && pick(random, 2) == 0;
      if (note) {
        off = e;
        off.status = static_cast<uint8_t>(0x80 | (e.status & 0x0F));
        // The off may fall on its note's own tick; its higher number still puts it after the note.
        off.tick = tick + pick(random, 500);
        off.seq = e.seq + 1;
        off.data2 = 0;
      }
      // `data` ends with this pass of the loop, so add() has to have copied it by then.
      runs.add(e, reinterpret_cast<const uint8_t*>(data.data()), note ? &off : nullptr);
      all.push_back({e, data});
      if (note) all.push_back({off, ""});
    }
  }
  return all;
}

TEST(HeldRuns, GivesBackEverySongsEventsInPlayingOrder) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    HeldRuns runs;
    uint32_t seq = 0;
    std::vector<Held> want;
    // Songs one after another: each waits with the ones before it.
    for (int song = 0; song < 3; ++song) {
      std::vector<Held> lines = song_lines(random, 1 + static_cast<int>(seed % 5), 3000, seq, runs);
      EXPECT_GE(runs.song_runs(), 1u);
      uint64_t first = UINT64_MAX;
      // The offs are in `lines` too but cannot lower the least, each coming after its note.
      for (const Held& h : lines) first = std::min(first, key_of(h));
      EXPECT_EQ(runs.song_first(), first);
      runs.end_song();
      want.insert(want.end(), lines.begin(), lines.end());
    }
    std::sort(want.begin(), want.end(),
              [](const Held& a, const Held& b) { return key_of(a) < key_of(b); });
    expect_same(want, given_back(runs));
    // A failure in expect_same() does not end the test by itself, so a bad seed stops it here.
    if (HasFailure()) return;
    EXPECT_TRUE(runs.song_empty());
  }
}

TEST(HeldRuns, GivesASongBackForTheCallerToHoldWhileEarlierSongsWait) {
  std::mt19937 random(7);
  HeldRuns runs;
  uint32_t seq = 0;
  std::vector<Held> before = song_lines(random, 3, 2000, seq, runs);
  runs.end_song();
  std::vector<Held> song = song_lines(random, 4, 2000, seq, runs);
  std::vector<Held> back;
  runs.give_back_song([&](const Event& e, const uint8_t* data) {
    back.push_back({e, data == nullptr ? std::string()
                                       : std::string(reinterpret_cast<const char*>(data), e.size)});
  });
  EXPECT_TRUE(runs.song_empty());
  auto by_key = [](const Held& a, const Held& b) { return key_of(a) < key_of(b); };
  // give_back_song() promises no order, so both sides are sorted before they are compared.
  std::sort(song.begin(), song.end(), by_key);
  std::sort(back.begin(), back.end(), by_key);
  expect_same(song, back);
  // The song before is still all there, and a song held after the one given back joins it.
  std::vector<Held> after = song_lines(random, 2, 500, seq, runs);
  // This song's bytes go where those of the song given back were cut off; a cut made too early
  // would spoil the first song's events.
  runs.end_song();
  before.insert(before.end(), after.begin(), after.end());
  std::sort(before.begin(), before.end(), by_key);
  expect_same(before, given_back(runs));
}

}  // namespace
}  // namespace quon
