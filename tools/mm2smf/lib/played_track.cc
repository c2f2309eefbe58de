/*
 * Gathers MIDI events at a current time that the caller moves. A note enters its note-on at once
 * and waits in sounding_ until move_to() or finish() reaches its end, which then enters the
 * release at the tick where the note ended. finish() sorts only if some event came before its
 * predecessor, hands the track over and leaves the object ready for another.
 */
#include "played_track.h"

#include <algorithm>

namespace mm2 {

// Holds the tick within 0 and kMaxTick. The returned reference is good only until the next add(),
// which may move the events in memory.
slg::Event& PlayedTrack::add(int64_t tick, uint8_t status) {
  uint32_t at = 0;
  if (tick > slg::kMaxTick) {
    overflowed_ = true;
    at = slg::kMaxTick;
  } else if (tick > 0) {
    at = static_cast<uint32_t>(tick);
  }
  if (!track_.events.empty() && at < track_.events.back().tick) in_order_ = false;
  last_ = std::max<int64_t>(last_, at);
  slg::Event& e = track_.events.emplace_back();
  e.tick = at;
  e.seq = static_cast<uint32_t>(track_.events.size() - 1);
  e.status = status;
  return e;
}

void PlayedTrack::release_until(int64_t tick) {
  // earliest_end_ is the smallest end in sounding_, or the maximum when nothing sounds, so most
  // moves need no walk through the notes. It also proves below that a lone note has ended.
  if (tick < earliest_end_) return;
  if (sounding_.size() == 1) {  // the common case of one note at a time
    const Sounding s = sounding_.back();
    sounding_.clear();
    earliest_end_ = std::numeric_limits<int64_t>::max();
    slg::Event& e = add(s.end, static_cast<uint8_t>(0x90 | s.channel));
    e.data1 = s.key;
    return;
  }
  ending_.clear();
  size_t kept = 0;
  earliest_end_ = std::numeric_limits<int64_t>::max();
  for (const Sounding& s : sounding_) {
    if (s.end <= tick) {
      ending_.push_back(s);
    } else {
      // The notes that go on are packed to the front in place; `kept` never passes the note being
      // read.
      sounding_[kept++] = s;
      earliest_end_ = std::min(earliest_end_, s.end);
    }
  }
  sounding_.resize(kept);
  if (ending_.size() > 1) {
    std::sort(ending_.begin(), ending_.end(), [](const Sounding& a, const Sounding& b) {
      return a.end != b.end ? a.end < b.end : a.order < b.order;
    });
  }
  for (const Sounding& s : ending_) {
    // A note-on of velocity 0, which running status keeps short.
    slg::Event& e = add(s.end, static_cast<uint8_t>(0x90 | s.channel));
    e.data1 = s.key;
  }
}

void PlayedTrack::move_to(int64_t tick) {
  // A note ending exactly at `tick` is released before anything the caller adds there, so the same
  // key can be struck again at once.
  release_until(tick);
  now_ = tick;
}

void PlayedTrack::note(int channel, int key, int velocity, int64_t gate) {
  for (size_t i = 0; i < sounding_.size(); ++i) {
    Sounding& s = sounding_[i];
    // A key struck at 0 with gate 48 and again at 24 gets its end set to 24 and is released before
    // the new note-on. This keeps at most one note per key and channel, so the search can stop.
    if (s.key == key && s.channel == channel) {  // struck again: the first ends here
      s.end = now_;
      earliest_end_ = now_;
      release_until(now_);
      break;
    }
  }
  channel_message(0x90 | channel, key, velocity);
  // A gate below 1 counts as 1, so that no release falls on the tick of its own note-on.
  sounding_.push_back({now_ + std::max<int64_t>(gate, 1), order_++, static_cast<uint8_t>(channel),
                       static_cast<uint8_t>(key)});
  last_ = std::max(last_, sounding_.back().end);
  earliest_end_ = std::min(earliest_end_, sounding_.back().end);
}

void PlayedTrack::channel_message(int status, int data1, int data2) {
  slg::Event& e = add(now_, static_cast<uint8_t>(status));
  e.data1 = static_cast<uint8_t>(data1);
  e.data2 = static_cast<uint8_t>(data2);
}

void PlayedTrack::meta(uint8_t type, std::string_view data) {
  slg::Event& e = add(now_, slg::kMeta);
  e.data1 = type;
  // The data of all events share one byte list; the offset must be taken before the insertion,
  // while the size is still where the new data begin.
  e.offset = static_cast<uint32_t>(track_.bytes.size());
  e.size = static_cast<uint32_t>(data.size());
  track_.bytes.insert(track_.bytes.end(), data.begin(), data.end());
}

void PlayedTrack::sysex(std::string_view message) {
  slg::Event& e = add(now_, slg::kSysex);
  // The event's data are the bytes after the F0, its closing F7 among them.
  e.offset = static_cast<uint32_t>(track_.bytes.size());
  // The message must hold at least its F0, which is not counted here.
  e.size = static_cast<uint32_t>(message.size() - 1);
  track_.bytes.insert(track_.bytes.end(), message.begin() + 1, message.end());
}

slg::Track PlayedTrack::finish(int64_t end) {
  release_until(std::numeric_limits<int64_t>::max());
  if (!in_order_) {
    // Stable, so events of one tick keep the order of making; seq is then renumbered to match the
    // new places.
    std::stable_sort(track_.events.begin(), track_.events.end(),
                     [](const slg::Event& a, const slg::Event& b) { return a.tick < b.tick; });
    for (size_t i = 0; i < track_.events.size(); ++i) {
      track_.events[i].seq = static_cast<uint32_t>(i);
    }
  }
  int64_t at = std::max(end, last_);
  if (at > slg::kMaxTick) overflowed_ = true;
  track_.end_tick = static_cast<uint32_t>(std::clamp<int64_t>(at, 0, slg::kMaxTick));
  slg::Track done = std::move(track_);
  // Start afresh for the next track; overflowed_ is not reset and so covers all tracks made with
  // this object.
  track_ = {};
  sounding_.clear();
  earliest_end_ = std::numeric_limits<int64_t>::max();
  now_ = last_ = 0;
  in_order_ = true;
  return done;
}

}  // namespace mm2
