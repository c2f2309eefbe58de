/*
 * Finds the format from the bytes, then hands them to that format's converter with the same
 * options and report. MMC alone is parsed into a structure first, and the && keeps convert_mmc
 * from running when read_mmc fails.
 */
#include "libs/mm2/song_conversion.h"

#include "libs/mm2/eseq_conversion.h"
#include "libs/mm2/mm2_conversion.h"
#include "libs/mm2/mmc_conversion.h"
#include "libs/mm2/mmc_file.h"
#include "libs/mm2/song_format.h"

namespace mm2 {

bool convert_song(std::string_view bytes, const ReadOptions& options, std::string& smf,
                  converter::Report& report) {
  SongFormat format;
  std::string refusal;
  // A refusal leaves format unset, so the switch must not be reached.
  if (!identify_format(bytes, format, refusal)) return report.fail(refusal);
  switch (format) {
    case SongFormat::kMmc: {
      MmcFile file;
      return read_mmc(bytes, file, report) && convert_mmc(file, options, smf, report);
    }
    case SongFormat::kMm2:
      return convert_mm2(bytes, options, smf, report);
    case SongFormat::kEseq:
      return convert_eseq(bytes, options, smf, report);
  }
  return report.fail("is of no format that mm2smf reads");
}

}  // namespace mm2
