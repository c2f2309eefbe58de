/*
 * Chooses the converter by the format found and passes its result on. MMC takes two steps, the
 * bytes into an MmcFile and that into the Song, the second only if the first succeeded.
 */
#include "song_reading.h"

#include "eseq_conversion.h"
#include "mm2_conversion.h"
#include "mmc_conversion.h"
#include "mmc_file.h"
#include "song_format.h"

namespace mm2 {

bool read_song(std::string_view bytes, const ReadOptions& options, Song& song, Report& report) {
  SongFormat format;
  std::string refusal;
  if (!identify_format(bytes, format, refusal)) return report.fail(refusal);
  switch (format) {
    case SongFormat::kMmc: {
      MmcFile file;
      return read_mmc(bytes, file, report) && convert_mmc(file, options, song, report);
    }
    case SongFormat::kMm2:
      return convert_mm2(bytes, options, song, report);
    case SongFormat::kEseq:
      return convert_eseq(bytes, options, song, report);
  }
  // Reached only by a value outside the cases above, since each of them returns.
  return report.fail("is of no format that mm2smf reads");
}

}  // namespace mm2
