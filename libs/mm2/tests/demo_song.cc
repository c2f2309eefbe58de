/*
 * Writes the demo march as a plan for the MMC builder. Both melodic tracks go through laid_out,
 * which puts the same marks at the same bars, so each must have eight bars of 192 ticks to stay
 * together. The rhythm part carries no marks, just one pattern number for each of those bars.
 */
#include "libs/mm2/tests/demo_song.h"

namespace mm2_testing {
namespace {

// Ticks at 48 a quarter note, the plan's default timebase; another timebase would need other
// lengths here.
constexpr int kQuarter = 48;
constexpr int kHalf = 96;
constexpr int kWhole = 192;

// A bar of (key, length) notes, each held for most of its length; key 0 is a rest.
void add_bar(std::vector<MmcRecord>& records, const std::vector<std::pair<int, int>>& notes,
             int velocity) {
  // The first entry of a bar is played 10 louder. A rest in that place uses the accent up, since
  // the flag is cleared after either branch.
  bool first = true;
  for (const auto& [key, length] : notes) {
    if (key == 0) {
      records.push_back(mmc_rest(length));
    } else {
      // The gate leaves an eighth of the length silent: 48 gives 42, 96 gives 84 and 192 gives
      // 168.
      records.push_back(
          mmc_note(key, length, length - length / 8, first ? velocity + 10 : velocity));
    }
    first = false;
  }
}

// Eight bars laid out as a score: |: 1 2 |1. 3 :| |2. 4 Fine || 5 6 7 8 D.S. al Fine, the Segno
// at the start.
std::vector<MmcRecord> laid_out(const std::vector<std::vector<std::pair<int, int>>>& bars,
                                std::vector<MmcRecord> start, int velocity) {
  std::vector<MmcRecord> r = std::move(start);
  r.push_back(mmc_mark(kSegno));
  r.push_back(mmc_repeat_start());
  for (size_t b = 0; b < bars.size(); ++b) {
    // Bars count from 0 here, so b == 2 is bar 3. An ending's mark goes before its notes; the
    // repeat end and the Fine go after them but before the bar record.
    if (b == 2) r.push_back(mmc_mark(kFirstEnding));
    if (b == 3) r.push_back(mmc_mark(kSecondEnding));
    add_bar(r, bars[b], velocity);
    if (b == 2) r.push_back(mmc_repeat_end(2));
    if (b == 3) r.push_back(mmc_mark(kFine));
    if (b == 7) {
      // The last bar closes with the D.S. in place of a bar record.
      r.push_back(mmc_mark(kDalSegno));
    } else {
      r.push_back(mmc_bar());
    }
  }
  return r;
}

}  // namespace

MmcPlan demo_song() {
  MmcPlan song;
  song.title = "\x83\x7D\x81\x5B\x83\x60 (March for quon)";  // "マーチ" in Shift-JIS
  song.tempo = 112;
  song.comments[0] = "Trumpet";
  song.comments[1] = "Bass";
  song.channels[1] = 1;
  const int q = kQuarter, h = kHalf, w = kWhole;
  song.tracks[0] = laid_out({{{64, q}, {62, q}, {60, q}, {62, q}},
                             {{64, q}, {64, q}, {64, h}},
                             {{62, q}, {62, q}, {64, q}, {62, q}},
                             {{60, w}},
                             {{67, q}, {67, q}, {69, q}, {67, q}},
                             {{64, h}, {60, h}},
                             {{65, q}, {64, q}, {62, q}, {64, q}},
                             {{62, h}, {0, h}}},
                            {mmc_command(0xE0, 0, 56), mmc_command(0xE2, 0, 7, 100)}, 96);
  song.tracks[1] = laid_out({{{36, h}, {43, h}},
                             {{36, h}, {43, h}},
                             {{43, h}, {38, h}},
                             {{36, w}},
                             {{36, h}, {40, h}},
                             {{45, h}, {41, h}},
                             {{41, h}, {36, h}},
                             {{43, w}}},
                            {mmc_command(0xE0, 0, 32), mmc_command(0xE2, 0, 7, 90)}, 84);

  MmcRhythmPlan& rhythm = song.rhythm;
  // Index i holds the key of instrument i + 1, because rhythm_hit counts instruments from 1:
  // instrument 3 below is the closed hi-hat.
  rhythm.notes[0] = 36;  // bass drum
  rhythm.notes[1] = 38;  // snare
  rhythm.notes[2] = 42;  // closed hi-hat
  rhythm.notes[3] = 49;  // crash
  rhythm.gates = {6, 6, 3, 24};
  // A beat, a fill and the end of a phrase.
  std::vector<PatternEntry> beat = {rhythm_length(w)};
  // Eight hits 24 ticks apart, at strength 6 on the quarters and 4 between them. The entries stand
  // by instrument, not by time: the bass drum starts again from 0 after the hi-hat's 168.
  for (int t = 0; t < w; t += 24) beat.push_back(rhythm_hit(t, 3, t % 48 == 0 ? 6 : 4));
  for (int t : {0, 96}) beat.push_back(rhythm_hit(t, 1, 8));
  for (int t : {48, 144}) beat.push_back(rhythm_hit(t, 2, 7));
  std::vector<PatternEntry> fill = {rhythm_length(w), rhythm_hit(0, 1, 8), rhythm_hit(0, 4, 7)};
  // The snare rises from strength 6 at 48 and 96 to 8 at 120, 144 and 168.
  for (int t : {48, 96, 120, 144, 168}) fill.push_back(rhythm_hit(t, 2, t < 120 ? 6 : 8));
  std::vector<PatternEntry> phrase_end = {rhythm_length(w), rhythm_hit(0, 1, 8),
                                          rhythm_hit(0, 4, 8)};
  rhythm.patterns = {beat, fill, phrase_end};
  rhythm.order = {1, 1, 2, 3, 1, 1, 1, 2};  // a pattern for each bar of the file
  return song;
}

}  // namespace mm2_testing
