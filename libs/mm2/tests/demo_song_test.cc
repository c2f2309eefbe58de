/*
 * Converts the demo song and compares the notes of its melody, bar by bar, with the order the
 * marks ask for, then holds the stored demo file against the builder's bytes.
 */
#include "libs/mm2/tests/demo_song.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "libs/mm2/tests/conversion_check.h"

namespace mm2_testing {
namespace {

// The key of each note-on of a track, with the bar it starts in (bars of 192 ticks).
std::string notes_by_bar(const Converted& c, size_t track) {
  std::string shown;
  int bar = -1;
  for (const std::string& e : c.events(track)) {
    // Events read as "192: 90 40 6a". A note-on with velocity 00 is a note-off and is passed over.
    if (e.find(": 9") == std::string::npos || e.ends_with(" 00")) continue;
    const int tick = std::stoi(e.substr(0, e.find(':')));
    // Starting from -1, the first note opens a bar of its own, but the separator waits until
    // something is shown. A bar without notes leaves no trace.
    if (tick / 192 != bar) {
      bar = tick / 192;
      shown += shown.empty() ? "" : " |";
    }
    // Five characters past ": 9" skip the status byte and a space, so the example above gives hex
    // 40, shown as 64.
    shown += " " + std::to_string(std::stoi(e.substr(e.find(": 9") + 5, 2), nullptr, 16));
  }
  return shown;
}

TEST(DemoSong, PlaysItsRepeatEndingsAndDalSegnoAlFine) {
  Converted c = convert(mmc_file(demo_song()));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_TRUE(c.warnings.empty()) << c.warnings[0];
  // Stops the test here if tracks are missing, as the checks below index them up to 3.
  ASSERT_EQ(c.listing.tracks.size(), 4u);
  EXPECT_EQ(c.name(1), "Trumpet");
  // Bars 1 2 3, 1 2 4, 5 6 7 8, then from the Segno 1 2 4 to the Fine.
  const std::string one = " 64 62 60 62 | 64 64 64", two = " | 62 62 64 62", four = " | 60";
  EXPECT_EQ(notes_by_bar(c, 1), one + two + " |" + one + four +
                                    " | 67 67 69 67 | 64 60 | 65 64 62 64 | 62 |" + one + four);
  EXPECT_EQ(c.listing.tracks[1].back(), "2496: end |");  // thirteen bars
  EXPECT_EQ(c.listing.tracks[3].back(), "2496: end |");
}

// A change to demo_song() or to the MMC builders that alters any byte fails here until the demo
// file is written again.
TEST(DemoSong, TheDemoDirectoryHoldsTheBuildersSong) {
  std::ifstream in(std::string(MM2SMF_SOURCE_DIR) + "/demo/MARCH.MMC", std::ios::binary);
  ASSERT_TRUE(in) << "demo/MARCH.MMC is missing: build/bin/mm2smf_songgen demo demo/MARCH.MMC";
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), mmc_file(demo_song()))
      << "demo/MARCH.MMC differs from the builder's: build/bin/mm2smf_songgen demo demo/MARCH.MMC";
}

}  // namespace
}  // namespace mm2_testing
