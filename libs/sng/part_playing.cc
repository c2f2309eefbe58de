#include "libs/sng/part_playing.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace sng {
namespace {

struct Note {
  int64_t start;
  int64_t end;
  uint8_t key;
  uint8_t velocity;  // 0: struck again at its own start, so not played
};

uint8_t byte_at(std::string_view area, size_t at) {
  return static_cast<uint8_t>(area[at]);
}

// The controller area on its own clock. In v1 a state the stream repeats unchanged is sent
// once, as Ballade sends it.
void play_controls(const Part& part, const PartSetting& setting, converter::EventList& out,
                   PartCounts& counts) {
  const std::string_view area = part.controls;
  std::array<int, 128> controller;
  controller.fill(-1);
  int program = -1;
  int bend = -1;
  int64_t t = 0;
  for (size_t at = 0; at + kControlRecord <= area.size(); at += kControlRecord) {
    const int status = byte_at(area, at);
    if (status == kEndOfArea) break;
    const int step = byte_at(area, at + 1);
    const int data1 = byte_at(area, at + 2);
    const int data2 = byte_at(area, at + 3);
    const int64_t tick = setting.start + t;
    t += step;
    if (status == 0x00) continue;  // a wait
    if ((status != 0xB0 && status != 0xC0 && status != 0xE0) || data1 > 127 ||
        (status != 0xC0 && data2 > 127)) {
      ++counts.unknown_controls;
      continue;
    }
    if (setting.version == 1) {
      int& last = status == 0xB0 ? controller[data1] : status == 0xC0 ? program : bend;
      const int value = status == 0xB0 ? data2 : status == 0xC0 ? data1 : data1 | data2 << 7;
      if (last == value) continue;
      last = value;
    }
    out.channel(tick, status | setting.channel, data1, status == 0xC0 ? 0 : data2);
    counts.any = true;
  }
  counts.end = std::max(counts.end, setting.start + t);
}

// The note area into notes with their ends. A tie starts no note: it carries the end of the
// latest note of its key on to its own end, where that note is still pending (no note has begun
// after it ended). A note struck while its key still sounds ends the sounding one; in v1 the new
// one then lasts to the later of the two ends (but for flag 0x40: to the old end), and a record
// with flags 0xC0 neither ends nor starts one.
std::vector<Note> notes_of(const Part& part, const PartSetting& setting, PartCounts& counts) {
  const std::string_view area = part.notes;
  std::vector<Note> notes;
  notes.reserve(area.size() / kNoteRecord);
  std::array<int, 128> latest;  // of each key, the index of its latest note
  latest.fill(-1);
  int64_t latest_start = std::numeric_limits<int64_t>::min();
  int64_t t = 0;
  const bool ballade = setting.version == 1;
  for (size_t at = 0; at + kNoteRecord <= area.size(); at += kNoteRecord) {
    const int number = byte_at(area, at);
    if (number == kEndOfArea) break;
    const int gate = byte_at(area, at + 1);
    const int step = byte_at(area, at + 2);
    const int nudge = static_cast<int8_t>(byte_at(area, at + 3));
    int velocity = byte_at(area, at + 4);
    const int flags = byte_at(area, at + 7);
    const int64_t start = t + nudge;
    t += step;
    if (number > 127) {
      ++counts.unknown_notes;
      continue;
    }
    if (gate == 0) continue;  // a rest
    const int key = number + setting.transpose;
    if (key < 0 || key > 127) {
      ++counts.out_of_range;
      continue;
    }
    int& last = latest[static_cast<size_t>(key)];
    const bool tie = ballade ? (flags & 0xC0) == kTieFlag : (flags & kTieFlag) != 0;
    if (tie) {
      if (last >= 0 && notes[static_cast<size_t>(last)].end >= latest_start) {
        Note& tied = notes[static_cast<size_t>(last)];
        tied.end = std::max(tied.end, start + gate);
      } else {
        ++counts.lonely_ties;
      }
      continue;
    }
    if (ballade && (flags & 0xC0) == 0xC0) continue;
    if (velocity == 0) continue;  // a note of no strength sounds nothing
    if (velocity > 127) {
      ++counts.loud;
      velocity = 127;
    }
    int64_t end = start + gate;
    if (last >= 0 && notes[static_cast<size_t>(last)].end > start) {
      Note& sounding = notes[static_cast<size_t>(last)];
      if (ballade) end = (flags & 0x40) != 0 ? sounding.end : std::max(sounding.end, end);
      sounding.end = start;
      if (sounding.end <= sounding.start) sounding.velocity = 0;
    }
    last = static_cast<int>(notes.size());
    notes.push_back({start, end, static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)});
    latest_start = std::max(latest_start, start);
  }
  counts.end = std::max(counts.end, setting.start + t);
  return notes;
}

}  // namespace

void play_part(const Part& part, const PartSetting& setting, converter::EventList& out,
               PartCounts& counts) {
  play_controls(part, setting, out, counts);
  const std::vector<Note> notes = notes_of(part, setting, counts);
  // The notes' ons and offs in playing order: by tick, an end before a start at one tick, then
  // in the order of the records. Each is a tick, a bit for a start and the note's index.
  constexpr int kIndexBits = 23;
  std::vector<uint64_t> order;
  order.reserve(notes.size() * 2);
  for (size_t i = 0; i < notes.size(); ++i) {
    const Note& n = notes[i];
    if (n.velocity == 0) continue;
    const auto at = [&](int64_t tick) {
      return static_cast<uint64_t>(std::max<int64_t>(setting.start + tick, 0)) << (kIndexBits + 1);
    };
    order.push_back(at(n.start) | uint64_t{1} << kIndexBits | i);
    order.push_back(at(n.end) | i);
  }
  std::sort(order.begin(), order.end());
  const int status = 0x90 | setting.channel;
  for (uint64_t item : order) {
    const Note& n = notes[item & ((uint64_t{1} << kIndexBits) - 1)];
    const int64_t tick = static_cast<int64_t>(item >> (kIndexBits + 1));
    const bool starts = (item >> kIndexBits & 1) != 0;
    out.channel(tick, status, n.key, starts ? n.velocity : 0);
    if (!starts) counts.end = std::max(counts.end, tick);
  }
  counts.any = counts.any || !order.empty();
}

}  // namespace sng
