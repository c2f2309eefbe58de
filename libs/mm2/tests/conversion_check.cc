/*
 * Converts a song held in memory with a report of its own, and has its outcome, messages and SMF
 * read back even after a failure.
 */
#include "libs/mm2/tests/conversion_check.h"

#include "libs/converter/report.h"
#include "libs/mm2/song_conversion.h"

namespace mm2_testing {

Converted convert(const std::string& file, const mm2::ReadOptions& options) {
  converter::Report report;
  std::string smf;
  const bool done = mm2::convert_song(file, options, smf, report);
  return converter_testing::read_back(done, report, std::move(smf));
}

}  // namespace mm2_testing
