// A track's records in the order they are played: loops repeated, each same-measure record
// replaced by the measure it names, and the continuation records of exclusives and comments
// left to the commands they belong to.
#pragma once

#include <cstdint>
#include <vector>

#include "libs/rcp/report.h"
#include "libs/rcp/song.h"

namespace rcp {

// An entry of the played order: a record's index in the track, or a measure end that playing a
// same measure adds.
inline constexpr uint32_t kAddedMeasureEnd = 0xFFFFFFFF;

// How far loops may take a song: a loop without end is played `endless_passes` times, and so is a
// loop whose passes would play `loop_bomb_beats` beats or more; what still grows past the budgets
// stops the conversion (a loop bomb).
struct PlayingLimits {
  int endless_passes = 2;
  int max_loop_nesting = 16;
  int64_t loop_bomb_beats = 4000;
  // Far more than any song plays, and little enough that what it becomes stays in memory.
  uint64_t max_events = uint64_t{1} << 22;  // played events of all tracks together
  uint64_t max_work = uint64_t{1} << 25;    // records visited, jumps included
};

// What the tracks of one song have used of the limits so far.
struct PlayingBudget {
  uint64_t events = 0;
  uint64_t work = 0;
};

// False with report.error for a same-measure record that leads outside the track, or a track that
// would play past the limits. `number` names the track (from 1) in messages. `endless_end` is
// where in `played` the last pass of the track's first loop without end has ended (-1: none).
bool expand_track(const Track& track, FileFormat format, int timebase, int number,
                  const PlayingLimits& limits, PlayingBudget& budget, std::vector<uint32_t>& played,
                  int64_t& endless_end, Report& report);

}  // namespace rcp
