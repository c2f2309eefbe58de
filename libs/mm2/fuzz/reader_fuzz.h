// What every fuzzer of the readers checks: any bytes give an SMF that reads back, or a refusal
// with a message. Budgets are small, so that every input is quick and the repeat bombs stop there.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "libs/mm2/song_conversion.h"
#include "libs/slg/tests/smf_listing.h"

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
  slg_testing::SmfListing listing;
  std::string error;
  if (!slg_testing::list_smf(smf, &listing, &error)) {
    fprintf(stderr, "the SMF made does not read: %s\n", error.c_str());
    abort();
  }
}

}  // namespace mm2_fuzz
