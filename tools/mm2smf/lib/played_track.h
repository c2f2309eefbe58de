// One track of MIDI events made as a song is played: notes given with their gates are released
// where they end, so the events come out in playing order (the order of making kept within a
// tick); what comes out of order (a bar that runs into the next) is put in order at the end.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "tools/slgc/lib/track.h"

namespace mm2 {

inline constexpr uint8_t kMetaText = 0x01;
inline constexpr uint8_t kMetaTrackName = 0x03;
inline constexpr uint8_t kMetaChannelPrefix = 0x20;
inline constexpr uint8_t kMetaKeySignature = 0x59;

class PlayedTrack {
 public:
  // Moves the time on (or back) to `tick`, first releasing the notes that end by then.
  void move_to(int64_t tick);
  int64_t now() const { return now_; }

  // A note of `gate` ticks from now. One that sounds on that key and channel still ends first.
  void note(int channel, int key, int velocity, int64_t gate);
  void channel_message(int status, int data1, int data2);
  void meta(uint8_t type, std::string_view data);
  void sysex(std::string_view message);  // F0 ... F7

  // The track in playing order, ended at `end` or where its last event or note ends, whichever
  // is later; every sounding note released. Empty when it holds no event but its end.
  // `overflowed` when a tick lay past what an SMF can hold.
  slg::Track finish(int64_t end);
  // Room for this many events more, where a caller knows about how many it will add.
  void reserve(size_t events) { track_.events.reserve(track_.events.size() + events); }
  int64_t last_tick() const { return last_; }
  bool overflowed() const { return overflowed_; }
  size_t size() const { return track_.events.size(); }

 private:
  struct Sounding {
    int64_t end;
    uint32_t order;  // of its note-on, so that notes ending together go in the order they began
    uint8_t channel;
    uint8_t key;
  };
  slg::Event& add(int64_t tick, uint8_t status);
  void release_until(int64_t tick);

  slg::Track track_;
  std::vector<Sounding> sounding_;
  std::vector<Sounding> ending_;
  int64_t now_ = 0;
  int64_t last_ = 0;  // the latest tick an event lies at or a note ends
  int64_t earliest_end_ = std::numeric_limits<int64_t>::max();  // of the sounding notes
  uint32_t order_ = 0;
  bool in_order_ = true;
  bool overflowed_ = false;
};

}  // namespace mm2
