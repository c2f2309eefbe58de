// One track of MIDI events made as a song is played: notes given with their gates are released
// where they end, so the events come out in playing order (the order of making kept within a
// tick); what comes out of order (a bar that runs into the next) is put in order at the end by
// the event list.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "libs/converter/event_list.h"

namespace mm2 {

inline constexpr uint8_t kMetaChannelPrefix = 0x20;

class PlayedTrack {
 public:
  // Moves the time on (or back) to `tick`, first releasing the notes that end by then.
  void move_to(int64_t tick);
  int64_t now() const { return now_; }

  // A note of `gate` ticks from now. One that sounds on that key and channel still ends first.
  void note(int channel, int key, int velocity, int64_t gate);
  void channel_message(int status, int data1, int data2) {
    list_.channel(now_, status, data1, data2);
    last_ = std::max(last_, now_);
  }
  void meta(uint8_t type, std::string_view data) { list_.meta(now_, type, data); }
  void sysex(std::string_view message);  // F0 ... F7

  size_t size() const { return list_.size(); }
  void reserve(size_t events) { list_.reserve(list_.size() + events); }

  // The track in playing order, every sounding note released, ended at `end` or where its last
  // event or note ends, whichever is later. It stays until clear(). False when a tick lay past
  // what an SMF can hold.
  bool finish(int64_t end, const slg::Track*& track);
  void clear();

 private:
  struct Sounding {
    int64_t end;
    uint32_t order;  // of its note-on, so that notes ending together go in the order they began
    uint8_t channel;
    uint8_t key;
  };
  void release_until(int64_t tick);
  void note_off(const Sounding& s) { list_.channel(s.end, 0x90 | s.channel, s.key, 0); }

  converter::EventList list_;
  std::vector<Sounding> sounding_;
  std::vector<Sounding> ending_;
  std::vector<uint8_t> message_;
  int64_t now_ = 0;
  int64_t last_ = 0;  // the latest tick an event lies at or a note ends
  int64_t earliest_end_ = std::numeric_limits<int64_t>::max();  // of the sounding notes
  uint32_t order_ = 0;
};

}  // namespace mm2
