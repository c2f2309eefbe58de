#include "libs/rcp/tempo_map.h"

#include <algorithm>
#include <limits>
#include <string>

namespace rcp {
namespace {

// How long a gradual change takes, in 48ths of a beat, by its rate (1-255): the editor's table.
constexpr uint8_t kGradationSteps[256] = {
    0,   255, 225, 208, 195, 186, 178, 171, 165, 160, 156, 151, 148, 144, 141, 138, 135, 132, 130,
    128, 125, 123, 121, 119, 117, 116, 114, 112, 111, 109, 108, 106, 105, 104, 102, 101, 100, 99,
    98,  96,  95,  94,  93,  92,  91,  90,  89,  88,  87,  86,  86,  85,  84,  83,  82,  81,  81,
    80,  79,  78,  78,  77,  76,  76,  75,  74,  74,  73,  72,  72,  71,  70,  70,  69,  69,  68,
    67,  67,  66,  66,  65,  65,  64,  64,  63,  63,  62,  62,  61,  61,  60,  60,  59,  59,  58,
    58,  57,  57,  56,  56,  56,  55,  55,  54,  54,  53,  53,  53,  52,  52,  51,  51,  51,  50,
    50,  49,  49,  49,  48,  48,  48,  47,  47,  47,  46,  46,  45,  45,  45,  44,  44,  44,  43,
    43,  43,  42,  42,  42,  42,  41,  41,  41,  40,  40,  40,  39,  39,  39,  38,  38,  38,  38,
    37,  37,  37,  36,  36,  36,  36,  35,  35,  35,  35,  34,  34,  34,  33,  33,  33,  33,  32,
    32,  32,  32,  31,  31,  31,  31,  30,  30,  30,  30,  29,  29,  29,  29,  29,  28,  28,  28,
    28,  27,  27,  27,  27,  26,  26,  26,  26,  26,  25,  25,  25,  25,  25,  24,  24,  24,  24,
    23,  23,  23,  23,  23,  22,  22,  22,  22,  22,  21,  21,  21,  21,  21,  20,  20,  20,  20,
    20,  20,  19,  19,  19,  19,  19,  18,  18,  18,  18,  18,  17,  17,  17,  17,  17,  17,  16,
    16,  16,  16,  16,  16,  15,  15,  15,  15,
};

struct Scheduled {
  int64_t tick;
  int64_t bpm;
};

void write_microseconds(int64_t tick, uint32_t us, EventList& conductor) {
  conductor.tempo(tick, us);
}

void write_tempo(int64_t tick, int64_t bpm, EventList& conductor) {
  write_microseconds(tick, tempo_microseconds(bpm), conductor);
}

}  // namespace

bool add_tempo_events(int header_tempo, int timebase, std::vector<TempoChange> changes, int64_t end,
                      const SetupTempo& setup, const PlayingLimits& limits, PlayingBudget& budget,
                      EventList& conductor, Report& report) {
  std::stable_sort(changes.begin(), changes.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  // Those a track's tick shift moves before the start count there, the latest last.
  for (TempoChange& c : changes) c.tick = std::max(c.tick, setup.start);
  int64_t bpm = header_tempo;
  int64_t written = bpm;
  if (setup.microseconds != 0) write_microseconds(0, setup.microseconds, conductor);
  write_tempo(setup.microseconds != 0 ? setup.start : 0, bpm, conductor);
  std::vector<Scheduled> ramp;  // the steps of the gradual change in progress, by tick
  size_t next_step = 0;
  size_t next_change = 0;
  constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
  for (;;) {
    int64_t change_tick = next_change < changes.size() ? changes[next_change].tick : kNever;
    int64_t step_tick = next_step < ramp.size() ? ramp[next_step].tick : kNever;
    int64_t tick = std::min(change_tick, step_tick);
    if (tick == kNever || tick >= end) break;
    const bool ramp_step = step_tick == tick && change_tick != tick;
    if (step_tick == tick) bpm = ramp[next_step++].bpm;
    if (change_tick == tick) {
      // Of the changes at one tick the last counts.
      while (next_change + 1 < changes.size() && changes[next_change + 1].tick == tick) {
        ++next_change;
      }
      const TempoChange& c = changes[next_change++];
      int64_t target = int64_t{header_tempo} * c.scale / 64;
      ramp.clear();
      next_step = 0;
      if (c.gradation == 0) {
        bpm = target;
      } else {
        // From the tempo reached so far, every two 48ths of a beat, to the target.
        const int64_t length = kGradationSteps[c.gradation & 0xFF];
        auto add = [&](int64_t at, int64_t value) {
          if (!ramp.empty() && ramp.back().tick == at) {
            ramp.back().bpm = value;  // a later step at the same tick replaces the earlier
          } else {
            ramp.push_back({at, value});
          }
        };
        for (int64_t i = 0; i < length; i += 2) {
          add(tick + i * timebase / 48, (bpm * length + (target - bpm) * i) / length);
        }
        add(tick + length * timebase / 48, target);
        while (next_step < ramp.size() && ramp[next_step].tick <= tick) ++next_step;
      }
    }
    if (bpm != written) {
      // The change itself was counted as its track was played; a step of its ramp was not.
      if (ramp_step && ++budget.events > limits.max_events) {
        return report.fail("its tracks and the steps of its gradual tempo changes would make " +
                           std::string("more than ") + std::to_string(limits.max_events) +
                           " events; a loop bomb?");
      }
      write_tempo(tick, bpm, conductor);
      written = bpm;
    }
  }
  return true;
}

}  // namespace rcp
