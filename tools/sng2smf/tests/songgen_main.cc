// Writes a Ballade song made by the builder: the demo song or a large one for speed trials.
//   sng2smf_songgen demo FILE
//   sng2smf_songgen large FILE
#include <cstdio>
#include <string>

#include "libs/slg/tests/test_support.h"
#include "libs/sng/tests/demo_song.h"
#include "libs/sng/tests/song_builder.h"

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "demo" && argc == 3) {
    slg_testing::write_file(argv[2], sng_testing::sng_file(sng_testing::demo_song()));
    return 0;
  }
  if (what == "large" && argc == 3) {
    slg_testing::write_file(argv[2], sng_testing::sng_file(sng_testing::large_song()));
    return 0;
  }
  fprintf(stderr, "usage: sng2smf_songgen demo FILE\n       sng2smf_songgen large FILE\n");
  return 2;
}
