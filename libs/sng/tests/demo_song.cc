#include "libs/sng/tests/demo_song.h"

namespace sng_testing {

SongPlan demo_song() {
  SongPlan song;
  song.version = 4;
  song.title = "Kohaku waltz";
  song.bars.assign(16, BarPlan{144, 3, 4});
  // About 103 quarter notes a minute, slowing over the last two bars.
  song.tempo = {{144 * 14, 55}, {72, 50}, {72, 46}, {144, 42}};

  PartPlan melody;
  melody.name = "Flute";
  melody.controls = {program(73), control(7, 100), control(10, 72)};
  // Eight two-bar phrases in A minor: four quarter notes and a half note.
  const int phrases[8][5] = {{69, 72, 76, 74, 72}, {69, 71, 72, 74, 76}, {77, 76, 74, 72, 74},
                             {72, 71, 69, 71, 68}, {69, 72, 76, 79, 77}, {74, 76, 77, 76, 74},
                             {71, 72, 74, 72, 71}, {69, 71, 72, 71, 69}};
  for (const auto& phrase : phrases) {
    for (int i = 0; i < 4; ++i) melody.notes.push_back(note(phrase[i], 44, 48, 92 + 4 * (i % 2)));
    melody.notes.push_back(note(phrase[4], 92, 96, 100));
  }

  // The harmony changes every two bars: the bass on each first beat, the piano's chords on the
  // other two, the last chord of the first bar tied over the bar line.
  const int roots[8] = {45, 41, 43, 40, 45, 38, 40, 45};
  const int triads[8][3] = {{57, 60, 64}, {57, 60, 65}, {55, 59, 62}, {56, 59, 64},
                            {57, 60, 64}, {57, 62, 65}, {56, 59, 64}, {57, 60, 64}};
  PartPlan bass;
  bass.name = "Bass";
  bass.controls = {program(32), control(7, 96)};
  PartPlan piano;
  piano.name = "Piano";
  piano.controls = {program(0), control(7, 78), control(10, 50)};
  auto chord = [&](const int* triad, int gate, int flags) {
    for (int k = 0; k < 3; ++k) {
      NoteRecord n = note(triad[k], gate, k == 2 ? 48 : 0, 64);
      n.flags = flags;
      piano.notes.push_back(n);
    }
  };
  for (int pair = 0; pair < 8; ++pair) {
    for (int bar = 0; bar < 2; ++bar) {
      bass.notes.push_back(note(roots[pair], 44, 48, 90));
      bass.notes.push_back(rest(96));
      if (bar == 0) {
        piano.notes.push_back(rest(48));
        chord(triads[pair], 40, 0);
        chord(triads[pair], 46, 0);
      } else {
        chord(triads[pair], 44, 0x80);  // the tie: the chord sounds on through the first beat
        chord(triads[pair], 40, 0);
        chord(triads[pair], 40, 0);
      }
    }
  }

  PartPlan drums;
  drums.name = "Rhythm";
  drums.module = 5;
  drums.controls = {control(7, 88)};
  for (int bar = 0; bar < 16; ++bar) {
    drums.notes.push_back(note(36, 8, 48, 100));
    drums.notes.push_back(note(42, 8, 48, 70));
    drums.notes.push_back(note(bar % 4 == 3 ? 38 : 42, 8, 48, bar % 4 == 3 ? 96 : 62));
  }

  song.parts.resize(10);
  song.parts[0] = melody;
  song.parts[1] = bass;
  song.parts[2] = piano;
  song.parts[9] = drums;
  return song;
}

}  // namespace sng_testing
