#include "libs/converter/fade_out.h"

#include <gtest/gtest.h>

#include "libs/converter/event_list.h"

namespace converter {
namespace {

std::vector<std::string> listed(const slg::Track& track) {
  std::vector<std::string> out;
  for (const slg::Event& e : track.events) {
    char text[32];
    if (e.status == slg::kMeta) {
      snprintf(text, sizeof text, "%u: FF %02X", e.tick, e.data1);
    } else {
      snprintf(text, sizeof text, "%u: %02X %02X %02X", e.tick, e.status, e.data1, e.data2);
    }
    out.push_back(text);
  }
  out.push_back(std::to_string(track.end_tick) + ": end");
  return out;
}

TEST(FadeOut, TheFadeCoversTheLastBarsBeforeTheEnd) {
  const std::vector<int64_t> bars = {0, 192, 384, 576, 768};
  EXPECT_EQ(fade_over_bars(bars, 768, 2, 48).start, 384);
  EXPECT_EQ(fade_over_bars(bars, 768, 2, 48).step, 12);
  EXPECT_EQ(fade_over_bars(bars, 700, 1, 48).start, 576);  // the end inside a bar
  EXPECT_EQ(fade_over_bars(bars, 768, 9, 48).start, 0);    // more bars than the song has
  EXPECT_EQ(fade_over_bars({}, 768, 2, 48).start, 0);
}

TEST(FadeOut, ExpressionStepsDownAndTheTrackEndsClean) {
  EventList list;
  list.channel(0, 0xB1, 11, 100);
  list.channel(0, 0x91, 60, 90);
  list.channel(0, 0xB1, 64, 127);  // the pedal, held to the end
  list.channel(48, 0x92, 64, 90);  // another channel, its note sounding past the end
  list.meta(50, kMetaText, "x");
  list.channel(72, 0xB2, 11, 64);  // its own expression, inside the fade: scaled
  list.channel(96, 0x81, 60, 0);
  list.channel(96, 0x91, 62, 90);  // at the end: left out
  list.channel(120, 0x82, 64, 0);
  const slg::Track& track = list.finish(144);
  FadeOut fade;
  fade.start = 48;
  fade.end = 96;
  fade.step = 24;
  EXPECT_EQ(listed(faded_track(track, fade)),
            (std::vector<std::string>{
                "0: B1 0B 64", "0: 91 3C 5A", "0: B1 40 7F",
                // The steps start from each channel's expression.
                "48: B1 0B 64", "48: B2 0B 7F", "48: 92 40 5A", "50: FF 01",
                // Half way: half of each, and the track's own 64 at half.
                "72: B1 0B 32", "72: B2 0B 3F", "72: B2 0B 20",
                // At the end what sounds or is held stops, and the expression is set back.
                "96: 91 3C 00", "96: B1 40 00", "96: 92 40 00", "96: B1 0B 64", "96: B2 0B 40",
                "96: end"}));
}

TEST(FadeOut, ATrackThatEndedBeforeTheFadeIsOnlyCut) {
  EventList list;
  list.channel(0, 0x90, 60, 90);
  list.channel(24, 0x90, 60, 0);
  const slg::Track& track = list.finish(48);
  FadeOut fade;
  fade.start = 96;
  fade.end = 192;
  EXPECT_EQ(listed(faded_track(track, fade)),
            (std::vector<std::string>{"0: 90 3C 5A", "24: 90 3C 00", "48: end"}));
}

}  // namespace
}  // namespace converter
