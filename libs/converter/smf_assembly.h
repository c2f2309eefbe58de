// A format 1 SMF put together by a converter: the conductor track first, then the tracks in the
// order they are added. Each track goes into its chunk as soon as it is made, so that a song's
// events are never held whole twice; the conductor, which the tracks add to, comes last, and is
// put before the tracks where they already lie, so that the file is not copied whole again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libs/converter/report.h"
#include "libs/slg/track.h"

namespace converter {

class SmfAssembly {
 public:
  // Room for about this many bytes of track chunks.
  void reserve(size_t bytes) { chunks_.reserve(bytes); }

  // Appends `track` (in playing order, as EventList::finish gives it) as the next track. False
  // with report.error set to `failure` when it cannot be written (two events further apart than
  // an SMF can say).
  bool add_track(const slg::Track& track, const std::string& failure, Report& report);
  int tracks_added() const { return added_; }

  // The whole file into `smf`: the header, `conductor` as its first track, then the tracks
  // added. False with report.error when the conductor cannot be written (`failure`) or there
  // are more tracks than an SMF can count.
  bool finish(const slg::Track& conductor, int timebase, const std::string& failure,
              std::string& smf, Report& report);

 private:
  std::string chunks_;          // the tracks' chunks, the SMF once finished
  std::vector<uint8_t> chunk_;  // the chunk of one track, its room kept for the next
  int added_ = 0;
};

}  // namespace converter
