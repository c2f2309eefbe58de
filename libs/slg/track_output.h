// Where the SLG reader puts the events of a track block: in playing order, each as soon as it is
// known, so that an SMF writer can write the track as it goes instead of holding it whole.
#pragma once

#include <cstdint>

#include "libs/slg/track.h"

namespace slg {

enum class PutResult {
  kDone,
  kTooFar,    // more than kMaxDelta ticks after the event before it
  kTooLarge,  // the track would not fit an SMF chunk (4 GiB)
  kFailed,    // the output could not be written
};

class TrackOutput {
 public:
  virtual ~TrackOutput() = default;
  // A new track begins. False when the output could not be written.
  virtual bool begin() = 0;
  // The next event, at or after the one before; `data` holds its `size` bytes.
  virtual PutResult put(const Event& event, const uint8_t* data) = 0;
  // Gives back every event put since begin(), in their order, and forgets them: the track begins
  // again (for a track whose lines turn out not to be in time order).
  virtual PutResult take_back(Track* events) = 0;
  // Ends the track at `tick`, or at its last event when that is later, with the end-of-track
  // event's data.
  virtual PutResult end(uint32_t tick, const uint8_t* data, uint32_t size) = 0;
};

}  // namespace slg
