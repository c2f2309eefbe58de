#include "libs/rcp/track_expansion.h"

#include <algorithm>
#include <string>

#include "libs/rcp/record_step.h"

namespace rcp {
namespace {

constexpr int kMaxSameMeasureHops = 100;

struct SameMeasure {
  bool active = false;  // playing a measure a same-measure record named
  size_t return_to = 0;
};

struct Loop {
  size_t body = 0;         // index of the first record after the loop start
  size_t played_from = 0;  // size of the played order when the pass began
  int64_t pass = 1;
  int64_t passes = -1;       // known once the loop end is reached
  bool endless = false;      // its end gives no count
  SameMeasure same_measure;  // as it was at the loop start, for each new pass
};

bool is_measure_end(const std::vector<uint32_t>& played, const Track& track) {
  if (played.empty()) return true;
  uint32_t last = played.back();
  return last == kAddedMeasureEnd || track.records[last].command == kMeasureEnd ||
         track.records[last].command == kTrackEnd;
}

int64_t steps_since(const std::vector<uint32_t>& played, size_t from, const Track& track,
                    FileFormat format) {
  int64_t sum = 0;
  for (size_t i = from; i < played.size(); ++i) {
    if (played[i] == kAddedMeasureEnd) continue;
    sum += played_step(track.records[played[i]], format);
  }
  return sum;
}

// The record a same-measure record points at, as an index into the track (may lie outside it).
int64_t same_measure_target(const Record& record, FileFormat format) {
  if (format == FileFormat::kG36) return int64_t{record.gate} - 48;
  // A byte offset from the start of the track header (44 bytes), which is a multiple of 4.
  int64_t offset = (record.gate & 0xFC) | record.velocity << 8;
  return (offset - 44) / 4;
}

}  // namespace

bool expand_track(const Track& track, FileFormat format, int timebase, int number,
                  const PlayingLimits& limits, PlayingBudget& budget, std::vector<uint32_t>& played,
                  int64_t& endless_end, Report& report) {
  const std::string name = "track " + std::to_string(number);
  const size_t n = track.records.size();
  const int endless_passes = limits.endless_passes;
  played.clear();
  // Room for the track played once; loops may take it further.
  played.reserve(std::min<uint64_t>(n, limits.max_events + 1));
  endless_end = -1;
  std::vector<Loop> loops;
  int ignored_loops = 0;  // loop starts past the nesting limit, whose ends are ignored too
  bool warned_nesting = false, warned_dangling = false;
  std::string long_loop;  // the first loop played twice for its length, and how many were
  int long_loops = 0;
  SameMeasure same;
  size_t pos = 0;
  while (pos < n) {
    if (++budget.work > limits.max_work || budget.events > limits.max_events) {
      // Said by the limit that stopped it: loops of nothing make work without events.
      const std::string passed = budget.events > limits.max_events
                                     ? std::to_string(limits.max_events) + " events"
                                     : std::to_string(limits.max_work) + " records visited";
      return report.fail(name + ": its loops and same measures would play without end (more " +
                         "than " + passed + "); a loop bomb?");
    }
    const Record& r = track.records[pos];
    switch (r.command) {
      case kContinuation:  // data of the exclusive or comment before it
        ++pos;
        continue;
      case kLoopStart:
        if (static_cast<int>(loops.size()) >= limits.max_loop_nesting) {
          ++ignored_loops;
          if (!warned_nesting) {
            report.warn(name + ": loops nested deeper than " +
                        std::to_string(limits.max_loop_nesting) + " are played once");
            warned_nesting = true;
          }
        } else {
          loops.push_back({pos + 1, played.size(), 1, -1, false, same});
        }
        ++pos;
        continue;
      case kLoopEnd: {
        if (ignored_loops > 0) {
          --ignored_loops;
          ++pos;
          continue;
        }
        if (loops.empty()) {
          if (!warned_dangling) {
            report.warn(name + ": a loop end without its start is passed over");
            warned_dangling = true;
          }
          ++pos;
          continue;
        }
        Loop& loop = loops.back();
        if (loop.passes < 0) {
          loop.endless = r.step == 0;
          loop.passes = loop.endless ? endless_passes : r.step;
          int64_t steps = steps_since(played, loop.played_from, track, format);
          if (loop.passes > endless_passes &&
              steps * loop.passes >= limits.loop_bomb_beats * timebase) {
            if (long_loops++ == 0) {
              long_loop = name + ": a loop of " + std::to_string(steps / timebase) +
                          " beats repeated " + std::to_string(loop.passes) + " times is played " +
                          (endless_passes == 2 ? std::string("twice")
                                               : std::to_string(endless_passes) + " times");
            }
            loop.passes = endless_passes;
          }
        }
        if (loop.pass < loop.passes) {
          ++loop.pass;
          same = loop.same_measure;
          pos = loop.body;
        } else {
          if (loop.endless && endless_end < 0) endless_end = static_cast<int64_t>(played.size());
          loops.pop_back();
          ++pos;
        }
        continue;
      }
      case kSameMeasure: {
        if (same.active) {  // one met inside a named measure ends that measure
          played.push_back(kAddedMeasureEnd);
          ++budget.events;
          pos = same.return_to;
          same.active = false;
          continue;
        }
        if (!is_measure_end(played, track)) {
          played.push_back(kAddedMeasureEnd);
          ++budget.events;
        }
        size_t at = pos;
        int hops = 0;
        for (;;) {
          int64_t target = same_measure_target(track.records[at], format);
          if (target < 0 || target >= static_cast<int64_t>(n)) {
            return report.fail(name + ": the same-measure record " + std::to_string(at + 1) +
                               " points outside the track");
          }
          at = static_cast<size_t>(target);
          if (track.records[at].command != kSameMeasure) break;
          if (++hops >= kMaxSameMeasureHops) break;
        }
        if (hops >= kMaxSameMeasureHops) {
          report.warn(name + ": same-measure record " + std::to_string(pos + 1) +
                      " starts a chain without end; its measure is left empty");
          ++pos;
          continue;
        }
        same.active = true;
        same.return_to = pos + 1;
        pos = at;
        continue;
      }
      case kMeasureEnd:
      case kTrackEnd:
        if (same.active) {  // the named measure is over: back after the record that named it
          played.push_back(r.command == kMeasureEnd ? static_cast<uint32_t>(pos)
                                                    : kAddedMeasureEnd);
          ++budget.events;
          pos = same.return_to;
          same.active = false;
          continue;
        }
        if (r.command == kTrackEnd && !loops.empty()) {
          report.warn(name + ": a loop that is not closed is played once");
          loops.clear();
        }
        break;
      default:
        break;
    }
    played.push_back(static_cast<uint32_t>(pos));
    ++budget.events;
    ++pos;
  }
  if (long_loops > 0) {
    report.warn(long_loop +
                (long_loops > 1 ? " (so are " + std::to_string(long_loops - 1) + " more)" : ""));
  }
  return true;
}

}  // namespace rcp
