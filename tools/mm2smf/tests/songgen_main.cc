// Writes a song of the MM2 group made by the builder: the demo song, or a large song of one
// format for speed trials.
//   mm2smf_songgen demo FILE
//   mm2smf_songgen large mmc|mm2|eseq BYTES FILE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "libs/mm2/tests/demo_song.h"
#include "libs/mm2/tests/large_songs.h"
#include "libs/mm2/tests/song_builders.h"
#include "libs/slg/tests/test_support.h"

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "demo" && argc == 3) {
    slg_testing::write_file(argv[2], mm2_testing::mmc_file(mm2_testing::demo_song()));
    return 0;
  }
  if (what == "large" && argc == 5) {
    const std::string format = argv[2];
    const long bytes = atol(argv[3]);
    std::string song;
    if (bytes > 0 && format == "mmc") song = mm2_testing::large_mmc(static_cast<size_t>(bytes));
    if (bytes > 0 && format == "mm2") song = mm2_testing::large_mm2(static_cast<size_t>(bytes));
    if (bytes > 0 && format == "eseq") song = mm2_testing::large_eseq(static_cast<size_t>(bytes));
    if (!song.empty()) {
      slg_testing::write_file(argv[4], song);
      return 0;
    }
  }
  fprintf(stderr,
          "usage: mm2smf_songgen demo FILE\n"
          "       mm2smf_songgen large mmc|mm2|eseq BYTES FILE\n");
  return 2;
}
