// The demo directory's Ballade song is the one the builder makes (sng2smf_songgen demo), and it
// converts without a warning into what the builder's plan plays.
#include "libs/sng/tests/demo_song.h"

#include <gtest/gtest.h>

#include "libs/slg/tests/test_support.h"
#include "libs/sng/song_conversion.h"
#include "libs/sng/song_reader.h"
#include "libs/sng/tests/smf_events.h"

namespace sng_testing {
namespace {

TEST(DemoSong, TheDemoDirectoryHoldsTheBuildersSong) {
  const std::string file = sng_file(demo_song());
  EXPECT_TRUE(slg_testing::read_file(std::string(SNG2SMF_SOURCE_DIR) + "/demo/KOHAKU.SNG") == file)
      << "demo/KOHAKU.SNG is not the song of demo_song.cc: make it again with "
         "sng2smf_songgen demo demo/KOHAKU.SNG";
  sng::Song song;
  converter::Report report;
  std::string smf;
  ASSERT_TRUE(sng::read_song(file, song, report) && sng::convert_song(song, {}, smf, report))
      << report.error;
  EXPECT_TRUE(report.warnings.empty()) << report.warnings[0];
  SmfEvents events;
  std::string error;
  ASSERT_TRUE(read_events(smf, events, error)) << error;
  EXPECT_EQ(events.header, "format 1, 5 tracks, 48 ticks");
  // The count-in bar, then 16 bars of 3/4; the last tempo change two bars before the end.
  EXPECT_EQ(events.tracks[0].front(), "0 name Kohaku waltz");
  EXPECT_EQ(events.tracks[0].back(), "2448 end");
  // The piano's tied chords sound on through the next bar's first beat: 46 ticks, the gap of
  // 2 ticks and the tie's 44.
  const auto& piano = events.tracks[3];
  EXPECT_NE(std::find(piano.begin(), piano.end(), "240 on 57 64"), piano.end());
  EXPECT_NE(std::find(piano.begin(), piano.end(), "332 off 57"), piano.end());
}

}  // namespace
}  // namespace sng_testing
