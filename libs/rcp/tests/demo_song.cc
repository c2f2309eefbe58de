#include "libs/rcp/tests/demo_song.h"

namespace rcp_testing {
namespace {

constexpr int kQuarter = 48;
constexpr int kEighth = 24;

// A measure of notes: (key, step) pairs, each held for most of its step.
void add_measure(std::vector<Event>& events, const std::vector<std::pair<int, int>>& notes,
                 int velocity) {
  for (const auto& [key, step] : notes) {
    events.push_back(note(key, step, step - step / 8, velocity));
  }
  events.push_back(measure_end());
}

}  // namespace

// A short rondo in 3/4 for flute, bass and drums: twelve measures, of which the first four are a
// loop played twice and the fifth names the first again; it slows down in its last measure.
SongPlan demo_song() {
  SongPlan song;
  song.title = "\x83\x8D\x83\x93\x83\x68 (Rondo for quon)";  // "ロンド" in Shift-JIS
  song.memo_lines = {"The demo's own song, made by", "quon's song builder."};
  song.timebase = kQuarter;
  song.tempo = 112;
  song.numerator = 3;
  song.denominator = 4;

  const std::vector<std::vector<std::pair<int, int>>> tune = {
      {{76, kQuarter}, {74, kEighth}, {72, kEighth}, {74, kQuarter}},
      {{76, kQuarter}, {76, kQuarter}, {76, kQuarter}},
      {{74, kQuarter}, {74, kQuarter}, {74, kQuarter}},
      {{76, kQuarter}, {79, kQuarter}, {79, kQuarter}},
      {},  // the first measure again
      {{76, kQuarter}, {76, kQuarter}, {76, kEighth}, {76, kEighth}},
      {{74, kQuarter}, {74, kQuarter}, {76, kEighth}, {74, kEighth}},
      {{72, 3 * kQuarter}},
  };
  const std::vector<int> roots = {48, 48, 43, 48, 48, 48, 43, 48};

  TrackPlan flute;
  flute.name = "Flute";
  flute.channel = 0;
  flute.events = rcp_comment("Rondo for quon");
  flute.events.push_back(command(0xEC, 0, 73));      // program: flute
  flute.events.push_back(command(0xEB, 0, 7, 100));  // volume
  TrackPlan bass;
  bass.name = "Bass";
  bass.channel = 1;
  bass.events = {command(0xEC, 0, 32), command(0xEB, 0, 7, 90)};
  for (TrackPlan* track : {&flute, &bass}) {
    const bool is_flute = track == &flute;
    int first_measure = 0;
    for (size_t m = 0; m < tune.size(); ++m) {
      if (m == 0) {
        track->events.push_back(loop_start());
        first_measure = static_cast<int>(track->events.size());
      }
      if (m == 4) {
        track->events.push_back(rcp_same_measure(first_measure));
        continue;
      }
      if (m == 7) track->events.push_back(command(0xE7, 0, 56, 40));  // slowing to 7/8
      if (is_flute) {
        add_measure(track->events, tune[m], 96);
      } else {
        add_measure(track->events, {{roots[m], 3 * kQuarter}}, 80);
      }
      if (m == 3) track->events.push_back(loop_end(2));
    }
  }

  TrackPlan drums;
  drums.name = "Drums";
  drums.channel = 9;
  drums.key = 0x80;  // a rhythm track: no transposition
  drums.events = {loop_start()};
  add_measure(drums.events, {{36, kQuarter}, {42, kQuarter}, {42, kQuarter}}, 100);
  drums.events.push_back(loop_end(11));
  add_measure(drums.events, {{49, 3 * kQuarter}}, 110);

  song.tracks = {flute, bass, drums};
  return song;
}

}  // namespace rcp_testing
