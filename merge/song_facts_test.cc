#include "merge/song_facts.h"

#include <gtest/gtest.h>

#include <utility>

namespace quon {
namespace {

// The facts of a song whose tracks (by number) hold these lines, as dissolving hands them on.
SongFacts facts_of(const std::vector<std::pair<int, std::vector<std::string>>>& tracks,
                   int timebase = 480) {
  SongFacts facts;
  SongFactGatherer gatherer(facts, timebase);
  for (const auto& [number, lines] : tracks) {
    gatherer.start_track(number);
    for (const std::string& line : lines) gatherer.line(line);
  }
  gatherer.finish();
  return facts;
}

TEST(SongFacts, TheEndIsTheLatestEndOfTrackEventOrRelease) {
  struct Case {
    const char* name;
    std::vector<std::string> notes;  // track 2, after a 3/4 conductor
    int64_t end;
    int64_t last_release;
  } cases[] = {
      {"a late end of track", {"1|1|000 01:NOTE C4 100   1|000", "9|1|000 @EOT"}, 8 * 1440, 480},
      {"a note released after the end of track",
       {"2|3|000 01:NOTE C4 100   2|120", "2|1|000 @EOT"},
       1440 + 960 + 1080,
       1440 + 960 + 1080},
      {"a note never released",
       {"1|2|000 01:ON D4 90", "1|3|000 01:CC 64 0", "1|3|000 @EOT"},
       960,
       480},
      {"a release of its own",
       {"1|1|000 01:ON D4 90", "2|1|010 01:OFF D4 64", "2|1|010 @EOT"},
       1450,
       1450},
      {"no note", {"1|2|000 01:CC 7 100", "1|4|000 @EOT"}, 1440, -1},
  };
  for (const Case& c : cases) {
    SongFacts facts = facts_of({{1, {"1|1|000 @BEAT 3/4", "1|1|000 @EOT"}}, {2, c.notes}});
    EXPECT_EQ(facts.end_tick, c.end) << c.name;
    EXPECT_EQ(facts.last_release, c.last_release) << c.name;
  }
}

TEST(SongFacts, NotesLeftSoundingAreCountedByChannelAndKey) {
  SongFacts facts = facts_of({
      {1, {"1|1|000 @BEAT 4/4"}},
      {2,
       {"1|1|000 01:NOTE C4 100   1|000",               // released on its line
        "1|1|000 01:ON E4 100", "1|2|000 01:ON E4 90",  // struck twice, released once
        "1|3|000 01:OFF E4 64", "1|1|000 02:ON G4 80", "1|2|000 02:ON G4 0",  // a note-on of 0
        "1|3|000 03:OFF A4 64",                   // a release of nothing
        "1|1|000 @CH 10", "1|4|000 ON 36 100"}},  // a channel from the hint
      {3, {"2|1|000 01:OFF E4 64"}},              // another track's release is its own
  });
  EXPECT_EQ(facts.sounding, (std::vector<SoundingNote>{{1, 64, 1}, {10, 36, 1}}));
  EXPECT_EQ(facts.sounding_count(), 2);
  for (int channel : {1, 2, 3, 10}) EXPECT_TRUE(facts.uses_channel(channel)) << channel;
  EXPECT_FALSE(facts.uses_channel(4));
}

TEST(SongFacts, TheNotesLeftSoundingOfEveryTrackAddUp) {
  SongFacts facts = facts_of({
      {1, {"1|1|000 @BEAT 4/4"}},
      {2, {"1|1|000 01:ON E4 100"}},
      {3, {"1|1|000 01:NOTE C4 100   1|000"}},  // no note-on or note-off of its own
      {4, {"1|1|000 01:ON E4 100", "1|1|000 16:ON G9 1"}},
      {5, {}},
  });
  EXPECT_EQ(facts.sounding, (std::vector<SoundingNote>{{1, 64, 2}, {16, 127, 1}}));
}

TEST(SongFacts, TheFirstTracksMetersMakeTheBars) {
  SongFacts facts = facts_of({
      // A beat of 6/256 is no whole number of ticks at 480: it moves nothing.
      {1, {"1|1|000 @BEAT 3/4", "3|1|000 @BEAT 6/8", "4|1|000 @BEAT 6/256"}},
      {2, {"5|1|000 @EOT", "1|1|000 @BEAT 2/4"}},  // nothing in another track
  });
  EXPECT_TRUE(facts.opens_with_meter);
  // Two bars of 3/4, then two of 6/8 before bar 5.
  EXPECT_EQ(facts.end_tick, 2 * 1440 + 2 * 1440);
  EXPECT_FALSE(facts_of({{1, {"1|1|000 @TEMPO 120", "2|1|000 @BEAT 3/4"}}}).opens_with_meter);
  EXPECT_FALSE(facts_of({{1, {"1|1|000 @BEAT 6/256"}}}).opens_with_meter);
}

TEST(SongFacts, TheTitleIsTheFirstTracksFirstName) {
  SongFacts facts = facts_of({
      {1,
       {"1|1|000 @NAME \"A long \"", "+ \"title\" 21", "1|1|000 @BEAT 4/4",
        "2|1|000 @NAME \"later\""}},
      {2, {"1|1|000 @NAME \"Piano\""}},
  });
  EXPECT_TRUE(facts.has_title());
  EXPECT_EQ(facts.title_lines, (std::vector<std::string>{" \"A long \"", "+ \"title\" 21"}));
  EXPECT_FALSE(facts_of({{2, {"1|1|000 @NAME \"Piano\""}}}).has_title());
}

}  // namespace
}  // namespace quon
