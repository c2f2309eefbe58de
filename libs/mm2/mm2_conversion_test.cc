/*
 * Builds small MM2 songs in memory, converts them and compares the listed MIDI events, warnings
 * and errors with fixed text. The tests share one song, `two_track_song()`, and change it, cut its
 * bytes short or lower the bound on played records. The tick numbers, record counts and byte
 * offsets they expect follow from that song, so a change to it has to be carried through the
 * tests.
 */
#include "libs/mm2/mm2_conversion.h"

#include <gtest/gtest.h>

#include "libs/mm2/tests/conversion_check.h"
#include "libs/mm2/tests/song_builders.h"

namespace mm2 {
namespace {

using mm2_testing::convert;
using mm2_testing::Converted;
using mm2_testing::mm2_command;
using mm2_testing::mm2_end;
using mm2_testing::mm2_file;
using mm2_testing::mm2_hit;
using mm2_testing::mm2_note;
using mm2_testing::mm2_order;
using mm2_testing::mm2_pattern_start;
using mm2_testing::mm2_wait;
using mm2_testing::Mm2Plan;
using Events = std::vector<std::string>;

// Two tracks and a rhythm part in 3/4 (bars of 144 ticks) at 96 beats a minute.
Mm2Plan two_track_song() {
  Mm2Plan song;
  song.numerator = 3;
  song.tempo = 96;
  song.channels[1] = 1;
  song.volumes = {100, 90};
  song.volumes[16] = 110;
  song.pans = {64, 32};
  // Index 16 of the volumes and pans, and sections 16 and 17, belong to the rhythm part; indexes 0
  // and 1 are the two melodic tracks.
  song.pans[16] = 64;
  // The notes give key, step, gate and velocity: key 60 sounds 40 ticks while the next record
  // comes 48 ticks on. The steps 48 + 96 put the tempo factor and the bend at tick 144, and the
  // rest carries the end to 192.
  song.sections[0] = mm2_command(0xC0, 0, 24) + mm2_note(60, 48, 40, 100) +
                     mm2_command(0xB0, 0, 11, 80) + mm2_note(62, 96, 90, 0x90) +
                     mm2_command(0xF0, 0, 32) + mm2_command(0xE0, 0, 0, 0x40) +
                     mm2_note(0, 48, 10, 100) + mm2_end();
  song.sections[1] = mm2_note(48, 144, 144, 80) + mm2_command(0xA0, 0, 1, 2) +
                     mm2_command(0xFF, 0x10) + mm2_note(50, 144, 144, 100) + mm2_end();
  song.sections[16] = mm2_order(0) + mm2_order(1) + mm2_order(0) + mm2_end();
  // The second pattern waits 200 ticks in a bar of 144, so its hit on 42 falls outside the bar.
  // The first has its hits at 0 and 72, both inside.
  song.sections[17] = mm2_pattern_start() + mm2_hit(36, 8) + mm2_wait(72) + mm2_hit(38, 4) +
                      mm2_pattern_start() + mm2_hit(49, 8) + mm2_wait(200) + mm2_hit(42, 8) +
                      mm2_end();
  return song;
}

TEST(Mm2Conversion, TwoTracksAndTheRhythmPlayEventByEvent) {
  Converted c = convert(mm2_file(two_track_song()));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.listing.header, "format 1, timebase 48");
  // The conductor, two tracks and the rhythm: the empty sections give no track. An ASSERT, as the
  // checks below index the list.
  ASSERT_EQ(c.listing.tracks.size(), 4u);
  // 96 beats a minute, then a factor of 32/64 from tick 144.
  EXPECT_EQ(c.events(0),
            (Events{"0: FF 58 | 03 02 18 08", "0: FF 51 | 09 89 68", "144: FF 51 | 13 12 D0"}));
  // The volume and pan of the header first; velocities keep their low seven bits; the note of
  // key 0 is a rest.
  EXPECT_EQ(c.events(1),
            (Events{"0: B0 07 64", "0: B0 0A 40", "0: C0 18", "0: 90 3C 64", "40: 90 3C 00",
                    "48: B0 0B 50", "48: 90 3E 10", "138: 90 3E 00", "144: E0 00 40"}));
  // 48 + 96 + 48 = 192: the rest at the end still counts, though the last event is at 144.
  EXPECT_EQ(c.listing.tracks[1].back(), "192: end |");
  // The two unknown records between the notes take no time: the second note starts at 144, where
  // the first ends, and the 0x10 after 0xFF is not counted as ticks.
  EXPECT_EQ(c.events(2), (Events{"0: B1 07 5A", "0: B1 0A 20", "0: 91 30 50", "144: 91 30 00",
                                 "144: 91 32 64", "288: 91 32 00"}));
  // Patterns 0, 1, 0, a bar each; a hit past its bar is left out.
  EXPECT_EQ(c.name(3), "Rhythm");
  EXPECT_EQ(c.events(3),
            (Events{"0: B9 07 6E", "0: B9 0A 40", "0: 99 24 7F", "1: 99 24 00", "72: 99 26 40",
                    "73: 99 26 00", "144: 99 31 7F", "145: 99 31 00", "288: 99 24 7F",
                    "289: 99 24 00", "360: 99 26 40", "361: 99 26 00"}));
  // Three bars of 144: the part ends with its last bar and not with its last hit, which is over at
  // 361.
  EXPECT_EQ(c.listing.tracks[3].back(), "432: end |");
  EXPECT_TRUE(c.warned("track 2: the record 0xA0 is not known; passed over"));
  EXPECT_TRUE(c.warned("track 2: the record 0xFF 0x10 is not known; passed over"));
  EXPECT_TRUE(c.warned("the rhythm part: a hit past the end of its bar is left out"));
  // An exact count, so that cutting velocity 0x90 to 0x10 or reading key 0 as a rest must stay
  // without a warning.
  EXPECT_EQ(c.warnings.size(), 3u);
}

// The bound is one sum for the song. With 10, track 1 uses 8 and leaves track 2 the other 2. With
// 16, the tracks use 13, bar 1 two more and bar 2's first hit the last one; its second hit goes
// over the bound although it lies past the bar, so left out hits count too.
TEST(Mm2Conversion, TheSongsBoundOfRecordsIsCountedOverItsPartsAndSaidSo) {
  // Track 1 has 8 records, its end among them, track 2 has 5, and the rhythm part 2 hits a bar.
  struct Case {
    uint64_t most;
    Events warnings;
  } cases[] = {
      {4,
       {"track 1: it holds more than the 4 records a song plays; it is stopped after 4 of its own",
        "track 2: the parts before it played the 4 records a song plays; it is left out",
        "the rhythm part: the parts before it played the 4 records a song plays; it is left out"}},
      {10,
       {"track 2: with the parts before it, it holds more than the 10 records a song plays; it "
        "is stopped after 2 of its own",
        "the rhythm part: the parts before it played the 10 records a song plays; it is left "
        "out"}},
      {16,
       {"the rhythm part: with the parts before it, it holds more than the 16 records a song "
        "plays; it is stopped in bar 2"}},
  };
  for (const Case& c : cases) {
    mm2::ReadOptions options;
    options.limits.max_played = c.most;
    Converted converted = convert(mm2_file(two_track_song()), options);
    ASSERT_TRUE(converted.ok) << converted.error;
    Events stopped;
    for (const std::string& w : converted.warnings) {
      // The song also warns of its unknown records and late hit; those are covered above and would
      // differ with where the song stops.
      if (w.find("records a song plays") != std::string::npos) stopped.push_back(w);
    }
    EXPECT_EQ(stopped, c.warnings) << c.most;
  }
}

TEST(Mm2Conversion, ACutSongIsPlayedAsFarAsItsSectionsAreWhole) {
  const std::string whole = mm2_file(two_track_song());
  // Cut in the middle of track 2's second note.
  const size_t second = whole.find(mm2_note(50, 144, 144, 100));
  // Were the note not found, `second + 4` would wrap round to 3 and the cut would fall in the
  // header, testing something else.
  ASSERT_NE(second, std::string::npos);
  // Four bytes into an 8-byte note: track 2 is dropped as a whole, its sound first note too, which
  // leaves the conductor and track 1.
  Converted c = convert(whole.substr(0, second + 4));
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_EQ(c.listing.tracks.size(), 2u);
  EXPECT_EQ(c.events(1)[0], "0: B0 07 64");
  EXPECT_TRUE(c.warned("the file ends at byte " + std::to_string(second + 4) +
                       ", inside track 2 of 16: tracks 2 to 16 are left out, and so is the "
                       "rhythm part"));
  // Cut in the rhythm patterns: the tracks play.
  Converted rhythmless = convert(whole.substr(0, whole.size() - 20));
  ASSERT_TRUE(rhythmless.ok) << rhythmless.error;
  EXPECT_EQ(rhythmless.listing.tracks.size(), 3u);
  EXPECT_TRUE(rhythmless.warned(", inside the rhythm part: it is left out"));
  // Cut inside track 1, and inside track 2 after an empty track 1: nothing whole plays.
  Converted nothing = convert(whole.substr(0, 0xD40 + 4));
  EXPECT_FALSE(nothing.ok);
  EXPECT_EQ(nothing.error, "the file is cut short before any of its tracks is whole");
  Mm2Plan late = two_track_song();
  // With track 1 empty, the cut at the start of track 2's second note falls between two records;
  // the track still counts as cut, and the empty one before it does not count as something to
  // play.
  late.sections[0].clear();
  const std::string late_file = mm2_file(late);
  Converted empty_first = convert(late_file.substr(0, late_file.find(mm2_note(50, 144, 144, 100))));
  EXPECT_FALSE(empty_first.ok);
  EXPECT_EQ(empty_first.error, "the file is cut short before any of its tracks is whole");
  // One byte short of the header: 0xD3F is 3391 and 0xD40 is 3392.
  Converted header = convert(whole.substr(0, 0xD3F));
  EXPECT_FALSE(header.ok);
  EXPECT_EQ(header.error, "the file is cut in its header (3391 bytes of an MM2 song's 3392)");
}

TEST(Mm2Conversion, DamagedHeaderValuesAreReadAsWhatCanPlay) {
  Mm2Plan song = two_track_song();
  song.numerator = 0;
  song.denominator = 3;
  song.tempo = 5;
  Converted c = convert(mm2_file(song));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(mm2_testing::time_signatures(c), (Events{"0: 4/4"}));
  // 500000 microseconds a quarter note are 120 beats a minute. The first entry alone is compared,
  // as track 1's tempo factor adds another at tick 144.
  EXPECT_EQ(mm2_testing::tempos(c)[0], "0: 500000");
  EXPECT_TRUE(c.warned("the header's meter 0/3 is read as 4/4"));
  EXPECT_TRUE(c.warned("the header's tempo 5 is below 10; 120 is taken"));
  // A section whose end lies before its start is empty.
  std::string file = mm2_file(two_track_song());
  // These two bytes lie inside the header, so the file keeps its length and what is tested is the
  // section's bounds and not a cut file.
  file[0x202] = 0;
  file[0x203] = 0;
  Converted damaged = convert(file);
  ASSERT_TRUE(damaged.ok) << damaged.error;
  EXPECT_TRUE(damaged.warned("section 2 ends before it begins; it is left empty"));
}

}  // namespace
}  // namespace mm2
