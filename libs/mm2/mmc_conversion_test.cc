#include "libs/mm2/mmc_conversion.h"

#include <gtest/gtest.h>

#include "libs/mm2/tests/conversion_check.h"
#include "libs/mm2/tests/song_builders.h"

namespace mm2 {
namespace {

using mm2_testing::convert;
using mm2_testing::Converted;
using mm2_testing::mmc_bar;
using mm2_testing::mmc_command;
using mm2_testing::mmc_file;
using mm2_testing::mmc_mark;
using mm2_testing::mmc_note;
using mm2_testing::mmc_repeat_end;
using mm2_testing::mmc_repeat_start;
using mm2_testing::mmc_rest;
using mm2_testing::MmcPlan;
using mm2_testing::rhythm_hit;
using mm2_testing::rhythm_length;
using Events = std::vector<std::string>;

// A song in 2/4 (bars of 96 ticks) of one melody track with a repeat and its two endings, and a
// rhythm part of two patterns, one a bar.
MmcPlan repeat_song() {
  MmcPlan song;
  song.title = "Repeat";
  song.tempo = 100;
  song.numerator = 2;
  song.comments[0] = "Melody";
  song.tracks[0] = {mmc_command(0xE0, 0, 73),
                    mmc_repeat_start(),
                    mmc_note(60, 48, 40, 100),
                    mmc_note(62, 48, 40, 90),
                    mmc_bar(),
                    mmc_mark(mm2_testing::kFirstEnding),
                    mmc_note(64, 96, 90, 80),
                    mmc_repeat_end(2),
                    mmc_bar(),
                    mmc_mark(mm2_testing::kSecondEnding),
                    mmc_note(67, 96, 96, 100)};
  auto& rhythm = song.rhythm;
  rhythm.order = {1, 1, 2};  // bars 1 and 2 of the file, then the 2nd ending
  rhythm.notes[0] = 36;
  rhythm.notes[1] = 38;
  rhythm.notes[2] = 49;
  rhythm.gates[1] = 12;
  rhythm.gates[2] = 24;
  rhythm.patterns = {{rhythm_length(96), rhythm_hit(0, 1, 8), rhythm_hit(48, 2, 4)},
                     {rhythm_length(96), rhythm_hit(0, 3, 8)}};
  return song;
}

TEST(MmcConversion, TheHeadersTimeBaseIsTheSmfsAndThePatternsAreScaledToIt) {
  MmcPlan song;
  song.timebase = 96;
  song.tracks[0] = {mmc_note(60, 240, 48, 100), mmc_note(64, 144, 48, 100), mmc_bar(),
                    mmc_note(62, 240, 48, 100), mmc_rest(144)};  // bars of 4/4: 384 ticks
  song.rhythm.order = {1, 1};
  song.rhythm.notes[0] = 36;
  song.rhythm.patterns = {{rhythm_length(192), rhythm_hit(48, 1, 8)}};  // in 48ths of a quarter
  Converted c = convert(mmc_file(song));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.listing.header, "format 1, timebase 96");
  EXPECT_EQ(c.events(1), (Events{"0: 90 3C 64", "48: 90 3C 00", "240: 90 40 64", "288: 90 40 00",
                                 "384: 90 3E 64", "432: 90 3E 00"}));
  EXPECT_EQ(c.events(2),
            (Events{"96: 99 24 7F", "97: 99 24 00", "480: 99 24 7F", "481: 99 24 00"}));
  // A header without one: 48, said.
  song.timebase = 0;
  Converted zero = convert(mmc_file(song));
  ASSERT_TRUE(zero.ok) << zero.error;
  EXPECT_EQ(zero.listing.header, "format 1, timebase 48");
  EXPECT_TRUE(zero.warned("the header's time base is 0; 48 is taken"));
}

TEST(MmcConversion, ARepeatWithItsEndingsAndTheRhythmPlayEventByEvent) {
  Converted c = convert(mmc_file(repeat_song()));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.listing.header, "format 1, timebase 48");
  ASSERT_EQ(c.listing.tracks.size(), 3u);
  EXPECT_EQ(c.name(0), "Repeat");
  EXPECT_EQ(c.events(0), (Events{"0: FF 58 | 02 02 18 08", "0: FF 59 | 00 00",
                                 "0: FF 51 | 09 27 C0"}));  // 100 beats a minute
  EXPECT_EQ(c.name(1), "Melody");
  // Bar 1, the 1st ending, bar 1 again, the 2nd ending.
  EXPECT_EQ(c.events(1),
            (Events{"0: C0 49", "0: 90 3C 64", "40: 90 3C 00", "48: 90 3E 5A", "88: 90 3E 00",
                    "96: 90 40 50", "186: 90 40 00", "192: 90 3C 64", "232: 90 3C 00",
                    "240: 90 3E 5A", "280: 90 3E 00", "288: 90 43 64", "384: 90 43 00"}));
  EXPECT_EQ(c.listing.tracks[1].back(), "384: end |");
  // The rhythm follows the bars as the melody plays them: patterns 1, 1, 1, 2. Strength 8 is
  // velocity 127, 4 is 64; an instrument without a gate sounds for a tick.
  EXPECT_EQ(c.name(2), "Rhythm");
  EXPECT_EQ(c.events(2), (Events{"0: 99 24 7F", "1: 99 24 00", "48: 99 26 40", "60: 99 26 00",
                                 "96: 99 24 7F", "97: 99 24 00", "144: 99 26 40", "156: 99 26 00",
                                 "192: 99 24 7F", "193: 99 24 00", "240: 99 26 40", "252: 99 26 00",
                                 "288: 99 31 7F", "312: 99 31 00"}));
  EXPECT_TRUE(c.warnings.empty()) << c.warnings[0];
}

TEST(MmcConversion, ChannelCommandsAndAChannelChangeGoOutOnTheirChannels) {
  MmcPlan song;
  song.channels[1] = 3;
  song.tracks[1] = {mmc_command(0xE2, 0, 7, 100),
                    mmc_command(0xE1, 0, 50),
                    mmc_command(0xE3, 0, 60, 30),
                    mmc_command(0xE4, 0, 0, 0x40),
                    mmc_note(60, 24, 48, 100),
                    mmc_command(0xD0, 0, 5),
                    mmc_note(62, 24, 24, 100),
                    mmc_command(0xE0, 0, 200),
                    mmc_note(64, 24, 24, 0),
                    mmc_note(65, 24, 24, 200),
                    mmc_rest(24),
                    mmc_command(0x99, 0, 1, 2)};
  Converted c = convert(mmc_file(song));
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_EQ(c.listing.tracks.size(), 2u);
  // The note sounding across the change ends on its own channel.
  EXPECT_EQ(c.events(1), (Events{"0: B3 07 64", "0: D3 32", "0: A3 3C 1E", "0: E3 00 40",
                                 "0: 93 3C 64", "24: 95 3E 64", "48: 93 3C 00", "48: 95 3E 00",
                                 "72: 95 41 7F", "96: 95 41 00"}));
  EXPECT_TRUE(c.warned("track 2: a command 0xE0 with a value above 127 is left out"));
  EXPECT_TRUE(c.warned("track 2: a note of velocity 0 is left out"));
  EXPECT_TRUE(c.warned("track 2: a velocity above 127 is played as 127"));
  EXPECT_TRUE(c.warned("track 2: the record code 0x99 is not known; passed over"));
}

TEST(MmcConversion, KeyBytesBecomeKeySignatures) {
  struct Case {
    int code;
    bool ok;
    int sharps;
  } cases[] = {{0x00, true, 0},  {0x01, true, 1},  {0x07, true, 7},  {0x08, true, -4},
               {0x0C, true, 0},  {0x81, true, -1}, {0x87, true, -7}, {0x88, true, 4},
               {0x0D, false, 0}, {0x80, false, 0}, {0x89, false, 0}};
  for (const Case& c : cases) {
    int sharps = 99;
    EXPECT_EQ(mmc_key_sharps(static_cast<uint8_t>(c.code), sharps), c.ok) << c.code;
    if (c.ok) {
      EXPECT_EQ(sharps, c.sharps) << c.code;
    }
  }
  // The first track's key is the song's; a track in another key names its own.
  MmcPlan song;
  song.keys[0] = 0x82;  // B flat
  song.keys[1] = 0x82;
  song.keys[2] = 0x02;  // D
  for (int t = 0; t < 3; ++t) song.tracks[static_cast<size_t>(t)] = {mmc_note(60, 48, 48, 100)};
  Converted c = convert(mmc_file(song));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.events(0)[1], "0: FF 59 | FE 00");
  EXPECT_EQ(c.events(1)[0], "0: 90 3C 64");
  EXPECT_EQ(c.events(3)[0], "0: FF 59 | 02 00");
}

TEST(MmcConversion, TempoRecordsAreReadAsBeatsAMinuteOrAsAFactor) {
  MmcPlan song;
  song.tempo = 120;
  song.tracks[0] = {mmc_note(60, 96, 96, 100), mmc_command(0xFA, 0, 90, 0),
                    mmc_note(60, 96, 96, 100)};
  Converted bpm = convert(mmc_file(song));
  ASSERT_TRUE(bpm.ok) << bpm.error;
  EXPECT_EQ(mm2_testing::tempos(bpm), (Events{"0: 500000", "96: 666667"}));
  EXPECT_TRUE(bpm.warnings.empty());
  ReadOptions factor;
  factor.fa_tempo = FaTempo::kFactor;
  Converted scaled = convert(mmc_file(song), factor);
  ASSERT_TRUE(scaled.ok) << scaled.error;
  EXPECT_EQ(mm2_testing::tempos(scaled), (Events{"0: 500000", "96: 355556"}));  // 168.75 a minute
  // A reading that gives a tempo no song has says so, and names the other.
  song.tracks[0][1] = mmc_command(0xFA, 0, 10, 0);
  Converted slow = convert(mmc_file(song));
  EXPECT_TRUE(slow.warned("give tempos from 10 to 10; --fa-tempo=factor reads them"));
}

TEST(MmcConversion, BarsStartTogetherAtTheLengthMostTracksGive) {
  MmcPlan song;
  song.numerator = 2;
  // Track 2 leaves its first bar short: its second bar still starts at 96. The last bar of
  // all is a pick-up of a quarter note in every track, so it gets a meter of its own.
  song.tracks[0] = {mmc_note(60, 48, 48, 100),
                    mmc_note(62, 48, 48, 100),
                    mmc_bar(),
                    mmc_note(64, 96, 96, 100),
                    mmc_bar(),
                    mmc_note(65, 48, 48, 100)};
  song.tracks[1] = {mmc_note(48, 48, 48, 100), mmc_bar(), mmc_note(52, 96, 96, 100), mmc_bar(),
                    mmc_note(53, 48, 48, 100)};
  song.tracks[2] = {mmc_note(72, 96, 96, 100), mmc_bar(), mmc_note(76, 96, 96, 100), mmc_bar(),
                    mmc_note(77, 48, 48, 100)};
  Converted c = convert(mmc_file(song));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.events(2), (Events{"0: 91 30 64", "48: 91 30 00", "96: 91 34 64", "192: 91 34 00",
                                 "192: 91 35 64", "240: 91 35 00"}));
  EXPECT_EQ(mm2_testing::time_signatures(c), (Events{"0: 2/4", "192: 1/4"}));
}

TEST(MmcConversion, TheRhythmFollowsTheLeadingTrackBackToTheSegno) {
  MmcPlan song;
  song.numerator = 1;  // bars of a quarter note
  song.tracks[0] = {mmc_note(60, 48, 48, 100),        mmc_bar(),
                    mmc_mark(mm2_testing::kSegno),    mmc_note(62, 48, 48, 100),
                    mmc_mark(mm2_testing::kDalSegno), mmc_bar(),
                    mmc_note(64, 48, 48, 100)};
  song.rhythm.order = {1, 2, 3};
  song.rhythm.notes = {35, 36, 37};
  song.rhythm.patterns = {{rhythm_hit(0, 1, 8)}, {rhythm_hit(0, 2, 8)}, {rhythm_hit(0, 3, 8)}};
  Converted c = convert(mmc_file(song));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.events(1),
            (Events{"0: 90 3C 64", "48: 90 3C 00", "48: 90 3E 64", "96: 90 3E 00", "96: 90 3E 64",
                    "144: 90 3E 00", "144: 90 40 64", "192: 90 40 00"}));
  EXPECT_EQ(c.events(2),
            (Events{"0: 99 23 7F", "1: 99 23 00", "48: 99 24 7F", "49: 99 24 00", "96: 99 24 7F",
                    "97: 99 24 00", "144: 99 25 7F", "145: 99 25 00"}));
}

TEST(MmcConversion, ARepeatWithoutEndPlaysTheLoopsAskedOrEndsFadedOut) {
  MmcPlan song;
  song.tracks[0] = {mmc_note(60, 48, 48, 100),   mmc_bar(),         mmc_repeat_start(),
                    mmc_note(62, 192, 192, 100), mmc_repeat_end(0), mmc_bar(),
                    mmc_note(64, 48, 48, 100)};
  ReadOptions three;
  three.limits.loops = 3;
  Converted c = convert(mmc_file(song), three);
  ASSERT_TRUE(c.ok) << c.error;
  // Bar 1 is a quarter note long in the only track: a bar of 1/4, then 4/4.
  const Events played = {"0: 90 3C 64",   "48: 90 3C 00",  "48: 90 3E 64",  "240: 90 3E 00",
                         "240: 90 3E 64", "432: 90 3E 00", "432: 90 3E 64", "624: 90 3E 00",
                         "624: 90 40 64", "672: 90 40 00"};
  EXPECT_EQ(c.events(1), played);
  EXPECT_TRUE(c.warned("track 1: a repeat without end is played 3 times"));
  // Faded over its last bar: the song ends with the third pass, the expression falling a step a
  // 16th note from 127 to nothing, and set back at the end.
  three.fade_bars = 1;
  Converted faded = convert(mmc_file(song), three);
  ASSERT_TRUE(faded.ok) << faded.error;
  Events expected(played.begin(), played.begin() + 5);
  for (int tick = 432; tick < 624; tick += 12) {
    char step[32];
    snprintf(step, sizeof step, "%d: B0 0B %02X", tick, 127 * (624 - tick) / 192);
    expected.push_back(step);
    if (tick == 432) expected.insert(expected.end(), {"432: 90 3E 00", "432: 90 3E 64"});
  }
  expected.insert(expected.end(), {"624: 90 3E 00", "624: B0 0B 7F"});
  EXPECT_EQ(faded.events(1), expected);
  EXPECT_EQ(faded.listing.tracks[1].back(), "624: end |");
  EXPECT_EQ(faded.listing.tracks[0].back(), "624: end |");
  EXPECT_EQ(mm2_testing::time_signatures(faded), (Events{"0: 1/4", "48: 4/4"}));
  // A song without such a repeat says that the fade changes nothing.
  MmcPlan plain;
  plain.tracks[0] = {mmc_note(60, 48, 48, 100)};
  Converted unchanged = convert(mmc_file(plain), three);
  EXPECT_TRUE(unchanged.warned("it has no repeat without end, so --fade changes nothing"));
  EXPECT_EQ(unchanged.events(1), (Events{"0: 90 3C 64", "48: 90 3C 00"}));
}

TEST(MmcConversion, ASongLongerThanAMidiFileCanSayIsRefusedSayingWhy) {
  // Repeats of long steps, stopped where the song would play on for too long: the notes are near
  // each other, but its conductor would hold nothing from the start to the end.
  MmcPlan song;
  song.tracks[0] = {mmc_repeat_start(), mmc_repeat_start()};
  for (int n = 0; n < 100; ++n) song.tracks[0].push_back(mmc_note(60, 255, 10, 100));
  song.tracks[0].push_back(mmc_repeat_end(255));
  song.tracks[0].push_back(mmc_repeat_end(255));
  Converted c = convert(mmc_file(song));
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.error, "its conductor track holds events too far apart for a MIDI file");
}

TEST(MmcConversion, TitleAndCommentsNameTheTracksAndEmptyTracksAreLeftOut) {
  MmcPlan song;
  song.title = "\x83\x65\x83\x58\x83\x67";  // "テスト" in Shift-JIS, kept as it is
  song.comments[3] = "Bass";
  song.tracks[3] = {mmc_note(40, 48, 48, 100)};
  song.tracks[5] = {mmc_bar(), mmc_bar()};  // nothing that plays
  Converted c = convert(mmc_file(song));
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_EQ(c.listing.tracks.size(), 2u);
  EXPECT_EQ(c.name(0), song.title);
  EXPECT_EQ(c.name(1), "Bass");
  EXPECT_EQ(c.events(1), (Events{"0: 93 28 64", "48: 93 28 00"}));
}

TEST(MmcConversion, ACutSongIsPlayedAsFarAsItsTracksAreWhole) {
  MmcPlan song = repeat_song();
  song.tracks[1] = {mmc_note(48, 96, 96, 100), mmc_note(50, 96, 96, 100)};
  song.tracks[2] = {mmc_note(36, 96, 96, 100), mmc_note(38, 96, 96, 100)};
  const std::string whole = mmc_file(song);
  // Cut inside track 3's second record: tracks 1 and 2 whole, track 3 left out.
  const size_t track3 = whole.find(std::string("\x24\x60\x60\x64", 4));
  ASSERT_NE(track3, std::string::npos);
  Converted c = convert(whole.substr(0, track3 + 6));
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_EQ(c.listing.tracks.size(), 3u);
  EXPECT_EQ(c.events(2), (Events{"0: 91 30 64", "96: 91 30 00", "96: 91 32 64", "192: 91 32 00"}));
  EXPECT_TRUE(c.warned("the file ends at byte " + std::to_string(track3 + 6) +
                       ", inside track 3 of 16: tracks 3 to 16 are left out, and so is the "
                       "rhythm part"));
  // Cut in the rhythm patterns: the tracks are whole, the rhythm is left out.
  const size_t patterns = whole.find(std::string("\xFF\xFF\xFF\xF4", 4)) + 4;
  Converted rhythmless = convert(whole.substr(0, patterns + 3));
  ASSERT_TRUE(rhythmless.ok) << rhythmless.error;
  EXPECT_EQ(rhythmless.listing.tracks.size(), 4u);
  EXPECT_TRUE(
      rhythmless.warned(", inside rhythm pattern 1 of 64: rhythm patterns 1 to 64 are "
                        "left out"));
  // Cut inside track 1: nothing is whole that plays, so there is no song to write.
  Converted nothing = convert(whole.substr(0, kMmcTrackData + 6));
  EXPECT_FALSE(nothing.ok);
  EXPECT_EQ(nothing.error, "the file is cut short before any of its tracks is whole");
  // Cut in the header: refused.
  Converted header = convert(whole.substr(0, 0x1FF));
  EXPECT_FALSE(header.ok);
  EXPECT_EQ(header.error, "the file is cut in its header (511 bytes of an MMC song's 512)");
}

}  // namespace
}  // namespace mm2
