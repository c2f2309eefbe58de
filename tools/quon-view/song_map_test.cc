#include "tools/quon-view/song_map.h"

#include <gtest/gtest.h>

#include "tools/quon-view/test_songs.h"

namespace quon {

namespace {

SongMap map_of(const std::string& smf) {
  SongMap song;
  Outcome read = read_song_map(smf, song);
  EXPECT_TRUE(read.ok()) << read.message();
  return song;
}

TEST(SongMap, BarsFollowTheMeterAndTheClockTheTempo) {
  SongMap song = map_of(two_track_song());
  // 4/4 for two bars, then 3/4; the end on the bar line of bar 5 closes bar 4.
  EXPECT_EQ(song.bar_count(), 4);
  for (int bar = 1; bar <= 5; ++bar) {
    static const uint32_t kStarts[] = {0, 1920, 3840, 5280, 6720};
    EXPECT_EQ(bar_start(song, bar), kStarts[bar - 1]) << bar;
  }
  ASSERT_EQ(song.meters.size(), 2u);
  EXPECT_EQ(song.meters[1].tick, 3840u);
  EXPECT_EQ(song.meters[1].numerator, 3);
  EXPECT_EQ(song.meters[1].denominator, 4);
  struct Case {
    uint32_t tick;
    double seconds;
    int bar;
  } cases[] = {
      {0, 0.0, 1},    {1920, 2.0, 2}, {3839, 3.999, 2},
      {3840, 4.0, 3}, {5280, 6.0, 4}, {6720, 8.0, 4},  // the end lies in the last bar
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(seconds_at(song, c.tick), c.seconds, 0.001) << c.tick;
    EXPECT_EQ(bar_of_tick(song, c.tick), c.bar) << c.tick;
  }
  EXPECT_EQ(tempo_at(song, 3840).microseconds, 666667u);
  EXPECT_EQ(meter_at(song, 100).numerator, 4);
}

TEST(SongMap, EachTrackAndChannelIsALaneWithItsTrackName) {
  SongMap song = map_of(two_track_song());
  ASSERT_EQ(song.lanes.size(), 2u);  // the conductor plays no notes
  EXPECT_EQ(song.lanes[0].track, 2);
  EXPECT_EQ(song.lanes[0].channel, 1);
  EXPECT_EQ(song.lanes[0].name, "\x83\x73\x83\x41\x83\x6D");
  EXPECT_EQ(song.lanes[0].notes.size(), 5u);
  EXPECT_EQ(song.lanes[1].channel, 10);
  EXPECT_EQ(song.lanes[1].notes.size(), 3u);
  ASSERT_EQ(song.markers.size(), 1u);
  EXPECT_EQ(song.markers[0].text, "Song 2");
  EXPECT_EQ(song.markers[0].tick, 3840u);
}

TEST(SongMap, NoteOffsEndTheEarliestNoteOnTheirKeyAndUnreleasedNotesSoundToTheEnd) {
  SongMap song =
      map_of(smf_of("@MTrk 1\n"
                    "1|1|000 01:ON C4 100\n"
                    "1|2|000 01:ON C4 90\n"  // the same key again before the first is released
                    "1|3|000 01:OFF C4 0\n"
                    "1|4|000 01:ON C4 0\n"  // a note-on of velocity 0 releases too
                    "2|1|000 01:NOTE D4 100 0|000\n"
                    "2|2|000 02:ON E4 100\n"  // never released
                    "3|1|000 @EOT\n"
                    "@END\n"));
  ASSERT_EQ(song.lanes.size(), 2u);
  const std::vector<NoteSpan>& notes = song.lanes[0].notes;
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].start, 0u);
  EXPECT_EQ(notes[0].end, 960u);
  EXPECT_EQ(notes[1].start, 480u);
  EXPECT_EQ(notes[1].end, 1440u);
  EXPECT_EQ(notes[2].end, notes[2].start);  // a note of no length
  EXPECT_EQ(song.lanes[1].notes[0].end, 3840u);
  EXPECT_EQ(song.lanes[0].latest_ends, (std::vector<uint32_t>{960, 1440, 1920}));
}

TEST(SongMap, SpansFindWhatBeginsAndWhatSounds) {
  SongMap song = map_of(two_track_song());
  const Lane& lane = song.lanes[0];  // C4 E4 at 0-480, G4 480-1440, C5 1920-3840, A3 5280-6720
  struct Case {
    uint32_t start, end;
    int struck;
    bool sounding;
    int lowest, highest;
  } cases[] = {
      {0, 480, 2, true, 60, 64},      // C4 and E4 begin; G4 begins at 480, after the span
      {0, 481, 3, true, 60, 67},      // ... and now G4 too
      {480, 960, 1, true, 67, 67},    // C4 and E4 have ended by 480
      {960, 1440, 0, true, 67, 67},   // G4 held
      {1440, 1920, 0, false, 0, 0},   // silence
      {2000, 2100, 0, true, 72, 72},  // C5 held across
      {3840, 5280, 0, false, 0, 0},   // the drums are on their own lane
      {5000, 6000, 1, true, 57, 57}, {6720, 7000, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    NotesInSpan notes = notes_in_span(lane, c.start, c.end);
    EXPECT_EQ(notes.struck, c.struck) << c.start;
    EXPECT_EQ(notes.sounding, c.sounding) << c.start;
    int lowest = 0, highest = 0;
    EXPECT_EQ(keys_in_span(lane, c.start, c.end, lowest, highest), c.sounding) << c.start;
    if (c.sounding) {
      EXPECT_EQ(lowest, c.lowest) << c.start;
      EXPECT_EQ(highest, c.highest) << c.start;
    }
  }
}

TEST(SongMap, ASongWithoutMeterOrTempoIsInFourFourAtOneTwenty) {
  SongMap song = map_of(smf_of("@MTrk 1\n1|1|000 01:NOTE C4 100 4|000\n2|1|000 @EOT\n@END\n"));
  EXPECT_EQ(song.bar_count(), 1);
  ASSERT_EQ(song.tempos.size(), 1u);
  EXPECT_FALSE(song.tempos[0].in_file);
  EXPECT_NEAR(seconds_at(song, 1920), 2.0, 1e-9);
  EXPECT_TRUE(song.meters.empty());
  EXPECT_EQ(meter_at(song, 0).denominator, 4);
}

TEST(SongMap, AFileTheReaderRefusesGivesItsMessage) {
  SongMap song;
  std::string smf = two_track_song();
  Outcome read = read_song_map(smf.substr(0, smf.size() - 10), song);
  EXPECT_FALSE(read.ok());
  EXPECT_NE(read.message().find("track 2"), std::string::npos) << read.message();
  EXPECT_FALSE(read_song_map("RIFF....", song).ok());
}

}  // namespace

}  // namespace quon
