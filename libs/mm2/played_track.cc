/*
 * Note-ons go to the event list at once, while their ends wait in sounding_ until time passes
 * them. release_until then writes the due note-offs, each at its own end tick; earliest_end_ lets
 * it return early when none is due. finish releases whatever still sounds before it closes the
 * list.
 */
#include "libs/mm2/played_track.h"

#include <algorithm>

namespace mm2 {

void PlayedTrack::release_until(int64_t tick) {
  if (tick < earliest_end_) return;
  if (sounding_.size() == 1) {  // the common case of one note at a time
    note_off(sounding_.back());
    sounding_.clear();
    earliest_end_ = std::numeric_limits<int64_t>::max();
    return;
  }
  ending_.clear();
  size_t kept = 0;
  earliest_end_ = std::numeric_limits<int64_t>::max();
  for (const Sounding& s : sounding_) {
    if (s.end <= tick) {
      ending_.push_back(s);
    } else {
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
  for (const Sounding& s : ending_) note_off(s);
}

void PlayedTrack::move_to(int64_t tick) {
  release_until(tick);
  now_ = tick;
}

void PlayedTrack::note(int channel, int key, int velocity, int64_t gate) {
  for (Sounding& s : sounding_) {
    if (s.key == key && s.channel == channel) {  // struck again: the first ends here
      s.end = now_;
      // Needed for the release to run: a note due at 48 and struck again at 24 could leave 48
      // here, and release_until(24) would return early.
      earliest_end_ = now_;
      release_until(now_);
      // release_until has changed sounding_, so the loop must not go on.
      break;
    }
  }
  channel_message(0x90 | channel, key, velocity);
  // A gate of 0 or less counts as one tick, which puts the end after the note-on.
  const int64_t end = now_ + std::max<int64_t>(gate, 1);
  sounding_.push_back({end, order_++, static_cast<uint8_t>(channel), static_cast<uint8_t>(key)});
  last_ = std::max(last_, end);
  earliest_end_ = std::min(earliest_end_, end);
}

void PlayedTrack::sysex(std::string_view message) {
  message_.assign(message.begin(), message.end());
  list_.sysex(now_, message_);
}

bool PlayedTrack::finish(int64_t end, const slg::Track*& track) {
  release_until(std::numeric_limits<int64_t>::max());
  const int64_t at = std::max(end, last_);
  // The clamp only bounds the closing tick; the return value tests the unclamped one.
  track = &list_.finish(static_cast<uint32_t>(std::clamp<int64_t>(at, 0, slg::kMaxTick)));
  return !list_.overflowed() && at <= slg::kMaxTick;
}

void PlayedTrack::clear() {
  list_.clear();
  sounding_.clear();
  earliest_end_ = std::numeric_limits<int64_t>::max();
  now_ = last_ = 0;
  order_ = 0;
}

}  // namespace mm2
