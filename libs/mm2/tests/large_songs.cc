#include "libs/mm2/tests/large_songs.h"

#include <algorithm>

#include "libs/mm2/tests/song_builders.h"

namespace mm2_testing {

// Sixteen tracks of bars of four notes, a controller now and then, the first `repeated` bars of
// every sixteen in a repeat of two passes; the rhythm a pattern a bar.
std::string large_mmc(size_t bytes, int repeated) {
  MmcPlan song;
  const size_t records = bytes / 4 / 16;
  for (size_t t = 0; t < 16; ++t) {
    std::vector<MmcRecord>& r = song.tracks[t];
    r.reserve(records + 8);
    int bar = 0;
    while (r.size() < records) {
      if (repeated > 0 && bar % 16 == 0) r.push_back(mmc_repeat_start());
      for (int n = 0; n < 4; ++n) {
        r.push_back(mmc_note(48 + static_cast<int>((t * 5 + static_cast<size_t>(bar + n)) % 36), 48,
                             40, 90 + n));
      }
      if (bar % 4 == 1) r.push_back(mmc_command(0xE2, 0, 11, 100 - bar % 20));
      if (repeated > 0 && bar % 16 == repeated - 1) r.push_back(mmc_repeat_end(2));
      r.push_back(mmc_bar());
      ++bar;
    }
  }
  song.rhythm.notes[0] = 36;
  song.rhythm.notes[1] = 42;
  song.rhythm.patterns = {{rhythm_length(192), rhythm_hit(0, 1, 8), rhythm_hit(96, 2, 5)}};
  song.rhythm.order.assign(records / 5, 1);
  return mmc_file(song);
}

// Sixteen tracks of notes (8 bytes each) with a controller every eight; no larger than the
// section table can reach (a megabyte).
std::string large_mm2(size_t bytes) {
  Mm2Plan song;
  const size_t notes = std::min<size_t>(bytes, 1000000) / 16 / 9;
  for (size_t t = 0; t < 16; ++t) {
    std::string& s = song.sections[t];
    s.reserve(notes * 9 + 8);
    for (size_t n = 0; n < notes; ++n) {
      s += mm2_note(48 + static_cast<int>((t * 7 + n) % 36), 24, 20, 100);
      if (n % 8 == 0) s += mm2_command(0xB0, 0, 11, static_cast<int>(64 + n % 60));
    }
    s += mm2_end();
  }
  song.sections[16] = mm2_order(0) + mm2_end();
  song.sections[17] = mm2_pattern_start() + mm2_hit(36, 8) + mm2_end();
  return mm2_file(song);
}

// An ensemble stream: note-ons and note-offs of sixteen channels with short delays between.
std::string large_eseq(size_t bytes) {
  EseqPlan song;
  song.stream.reserve(bytes + 16);
  for (size_t n = 0; song.stream.size() < bytes; ++n) {
    const int channel = static_cast<int>(n % 16);
    const int key = 40 + static_cast<int>(n * 7 % 48);
    song.stream += eseq_message(0x90 | channel, key, 80);
    song.stream += eseq_delay(24);
    song.stream += eseq_message(0x80 | channel, key, 64);
  }
  return eseq_file(song);
}

}  // namespace mm2_testing
