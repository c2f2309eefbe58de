// Writes a song of the RCP family made by the builder: the demo song, a large one for speed trials,
// or one measure of quarter notes (timebase 48, channel 1) for the tests in a terminal.
//   rcp2smf_songgen demo FILE
//   rcp2smf_songgen large TRACKS EVENTS FILE
//   rcp2smf_songgen notes FILE KEY...
#include <cstdio>
#include <cstdlib>
#include <string>

#include "libs/rcp/tests/demo_song.h"
#include "libs/rcp/tests/song_builder.h"
#include "libs/slg/tests/test_support.h"

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  if (what == "demo" && argc == 3) {
    slg_testing::write_file(argv[2], rcp_testing::rcp_file(rcp_testing::demo_song()));
    return 0;
  }
  if (what == "large" && argc == 5) {
    int tracks = atoi(argv[2]);
    int events = atoi(argv[3]);
    if (tracks < 1 || tracks > 36 || events < tracks) {
      fprintf(stderr, "rcp2smf_songgen: 1 to 36 tracks and at least one event a track\n");
      return 2;
    }
    slg_testing::write_file(argv[4],
                            rcp_testing::rcp_file(rcp_testing::large_song(tracks, events)));
    return 0;
  }
  if (what == "notes" && argc >= 4) {
    rcp_testing::SongPlan song;
    rcp_testing::TrackPlan track;
    for (int i = 3; i < argc; ++i) {
      track.events.push_back(rcp_testing::note(atoi(argv[i]), 48, 40, 100));
    }
    track.events.push_back(rcp_testing::measure_end());
    song.tracks = {track};
    slg_testing::write_file(argv[2], rcp_testing::rcp_file(song));
    return 0;
  }
  fprintf(stderr,
          "usage: rcp2smf_songgen demo FILE\n       rcp2smf_songgen large TRACKS EVENTS FILE\n"
          "       rcp2smf_songgen notes FILE KEY...\n");
  return 2;
}
