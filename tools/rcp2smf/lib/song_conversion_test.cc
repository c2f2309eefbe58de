#include "song_conversion.h"

#include <gtest/gtest.h>

#include "conversion_check.h"
#include "song_builder.h"

namespace rcp_testing {
namespace {

using Records = std::vector<std::string>;

TEST(SongConversion, NotesByStepAndGate) {
  SongSpec song;
  TrackSpec t;
  t.channel = 2;
  t.events = {note(60, 24, 12, 100), note(62, 24, 24, 90), measure_end()};
  song.tracks = {t};
  Converted c = convert(rcp_file(song));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.events(1), (Records{"0: 92 3C 64", "12: 92 3C 00", "24: 92 3E 5A", "48: 92 3E 00"}));
  for (auto& w : c.warnings) ADD_FAILURE() << w;
}

}  // namespace
}  // namespace rcp_testing
