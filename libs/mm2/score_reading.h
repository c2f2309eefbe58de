// A track read the way a score is read: repeats taken with their counts, 1st and 2nd endings,
// D.S. back to the Segno, To Coda on to the Coda, Fine; what comes out is the order in which its
// records play, cut into bars. The rules, where the file formats leave them open:
//   - `:|` repeats back to its `|:`, or without one to the start (or to after the last repeat
//     closed); its count is the number of passes, 0 a repeat without end, played `loops` times.
//   - a 1st ending is played on every pass but the last, on which the player goes on at the 2nd
//     ending; a 2nd ending met while the pass that played the 1st has not repeated yet is the
//     repeat itself (two passes), as some files mark it without a `:|`.
//   - each D.S. is taken once, back to the last Segno before it (the start when there is none);
//     after it no repeat is taken again and every 1st ending is passed over; To Coda and Fine
//     count only then, To Coda going on after the next Coda and Fine ending the track.
//   - a jump ends the bar it leaves when that bar holds anything, so a `:|` placed before its
//     bar line still closes the bar.
#pragma once

#include <cstdint>
#include <vector>

#include "libs/mm2/passed_over.h"

namespace mm2 {

enum class Mark : uint8_t {
  kNone,  // a record that plays (a note, a rest, a command)
  kBarLine,
  kRepeatStart,
  kRepeatEnd,  // with its count
  kDalSegno,
  kSegno,
  kToCoda,
  kCoda,
  kFirstEnding,
  kSecondEnding,
  kFine,
};

struct ScoreItem {
  Mark mark = Mark::kNone;
  uint8_t count = 0;  // of a repeat end
};

// How far repeats may take a song. The budgets hold for all tracks of a song together.
struct PlayingLimits {
  int loops = 2;  // passes of a repeat without end
  int max_nesting = 16;
  uint64_t max_played = uint64_t{1} << 22;  // records played
  uint64_t max_work = uint64_t{1} << 25;    // records visited and searched
};

struct PlayingBudget {
  uint64_t played = 0;
  uint64_t work = 0;
};

struct PlayedBar {
  uint32_t begin = 0;       // where its records begin in ScoreReading::played
  uint32_t source_bar = 0;  // which bar of the file it is, from 0
};

struct ScoreReading {
  std::vector<uint32_t> played;  // indices of the items that play, in playing order
  std::vector<PlayedBar> bars;   // at least one
  bool has_bar_lines = false;
  bool has_jumps = false;  // any repeat, ending, D.S., To Coda or Fine was taken
  // Where in `played` the last pass of the first repeat without end has ended (-1: none).
  int64_t endless_end = -1;
};

// Reads `items`; what it passed over or could not follow goes to `notes`.
void read_score(const std::vector<ScoreItem>& items, const PlayingLimits& limits,
                PlayingBudget& budget, ScoreReading& reading, PassedOver& notes);

}  // namespace mm2
