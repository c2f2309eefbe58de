// The demo directory's RCP song is the one the builder makes (rcp2smf_songgen demo), and it
// converts without a warning.
#include "libs/rcp/tests/demo_song.h"

#include <gtest/gtest.h>

#include "libs/rcp/tests/conversion_check.h"
#include "libs/slg/tests/test_support.h"

namespace rcp_testing {
namespace {

TEST(DemoSong, TheDemoDirectoryHoldsTheBuildersSong) {
  std::string song = rcp_file(demo_song());
  EXPECT_TRUE(slg_testing::read_file(std::string(RCP2SMF_SOURCE_DIR) + "/demo/RONDO.RCP") == song)
      << "demo/RONDO.RCP is not the song of demo_song.cc: make it again with "
         "rcp2smf_songgen demo demo/RONDO.RCP";
  Converted c = convert(song);
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_TRUE(c.warnings.empty()) << c.warnings[0];
  EXPECT_EQ(time_signatures(c), std::vector<std::string>{"0: 3/4"});
  EXPECT_EQ(c.listing.tracks.size(), 4u);
}

}  // namespace
}  // namespace rcp_testing
