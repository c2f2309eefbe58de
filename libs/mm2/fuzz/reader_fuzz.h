// What every fuzzer of the readers checks: any bytes give an SMF that reads back, or a refusal
// with a message. Budgets are small, so that every input is quick and the repeat bombs stop there.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "libs/mm2/song_conversion.h"
#include "libs/slg/byte_stream.h"
#include "libs/slg/smf_reader.h"

namespace mm2_fuzz {

inline void check_song(const std::string& file, uint8_t choices) {
  mm2::ReadOptions options;
  options.limits.loops = 1 + (choices >> 4 & 3);
  options.limits.max_played = 1 << 10;
  options.limits.max_work = 1 << 12;
  options.fa_tempo = (choices & 0x40) != 0 ? mm2::FaTempo::kFactor : mm2::FaTempo::kBeatsPerMinute;
  options.fade_bars = (choices & 0x80) != 0 ? 1 + (choices >> 1 & 3) : 0;
  converter::Report report;
  std::string smf;
  if (!mm2::convert_song(file, options, smf, report)) {
    if (report.error.empty()) abort();  // every refusal says why
    return;
  }
  // Read back as every reader of SMFs reads it, each event looked at and let go: no listing is
  // made, which cost a quarter of every input.
  slg::MemorySource in(smf);
  slg::SmfReader reader(in);
  slg::SmfHeader header;
  bool reads = reader.read_header(&header);
  slg::Track track;
  for (int i = 0; reads && i < header.track_count; ++i) {
    reads = reader.read_track_events(&track, [](const slg::Event&) {});
  }
  if (!reads) {
    fprintf(stderr, "the SMF made does not read: %s\n", reader.error().c_str());
    abort();
  }
}

}  // namespace mm2_fuzz
