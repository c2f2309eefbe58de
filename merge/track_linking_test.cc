#include "merge/track_linking.h"

#include <gtest/gtest.h>

#include "merge/format_check.h"
#include "merge/merge_test_fixture.h"
#include "merge/track_dissolving.h"

namespace quon {
namespace {

TEST(TrackLinking, RetimingOfFilesWithoutATimeSignature) {
  struct Case {
    const char* line;
    int timebase;
    int ratio;
    const char* written;
  } cases[] = {
      {"2|3|010 01:CC 7 1", 48, 1, "2|3|010 01:CC 7 1"},
      {"1|1|000 @TEMPO 120", 48, 1, "1|1|000 @TEMPO 120"},
      {"2|1|000 01:CC 7 1", 96, 1, "1|3|000 01:CC 7 1"},
      {"1|1|000 01:NOTE C4 100   2|000", 48, 1, "1|1|000 01:NOTE C4 100   2|000"},
      {"1|1|000 01:NOTE C4 100   2|000", 96, 1, "1|1|000 01:NOTE C4 100   1|000"},
      // With a ratio other than 1 the ticks come back in the reference's units: tick 50 of a
      // file rescaled by 5 is its tick 10, which stays tick 10 at 48 and is written as 50.
      {"2|3|050 01:CC 7 1", 48, 5, "2|3|050 01:CC 7 1"},
      {"2|3|050 01:NOTE C4 100   1|050", 48, 5, "2|3|050 01:NOTE C4 100   1|050"},
      {"no separators", 96, 1, "no separators"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(retime_line(c.line, c.timebase, c.ratio), c.written) << c.line;
  }
}

TEST(TrackLinking, AFileWithoutTimeSignatureGetsOneAndIsRetimed) {
  MergeFixture f;
  f.text("A.SLG", format1_text(96, 8));
  f.text("B.SLG", format1_text(96, 8, false));
  f.text("C.SLG", format1_text(96, 1));
  f.select({"A.SLG", "B.SLG", "C.SLG"});
  RecordingTalk talk;
  MergeCheck check = check_formats(f.state, talk);
  ASSERT_TRUE(dissolve_tracks(f.state, talk, check).ok());
  ASSERT_TRUE(link_tracks(f.state, talk, check).ok());
  std::vector<std::string> lines = f.lines_of("SMFmerge.SLG");
  // Track 1: A, then the inserted 4/4 at B's first measure, B re-timed, C after B's converted
  // length (8 x 48 / 96 + 1 = 5 measures).
  std::vector<std::string> track1(lines.begin() + 6, lines.begin() + 15);
  EXPECT_EQ(track1, (std::vector<std::string>{
                        "1|1|000 @BEAT 4/4", "1|1|000 @TEMPO 120", "8|4|000 @EOT",
                        "9|1|000 @BEAT 4/4", "9|1|000 @TEMPO 120", "12|4|048 @EOT",
                        "14|1|000 @BEAT 4/4", "14|1|000 @TEMPO 120", "14|4|000 @EOT"}));
  EXPECT_EQ(check.entries[2].beat_state, BeatState::kInserted);
  EXPECT_EQ(check.entries[2].last_measure, 5);
  EXPECT_TRUE(f.pieces().empty());
}

TEST(TrackLinking, TracksWithoutPiecesGetNoBlock) {
  MergeFixture f;
  f.text("A.SLG", {"@FORMAT 1", "@TIMEBASE 480", "@MTrk 1", "1|1|000 @BEAT 4/4", "@END", "@MTrk 2",
                   "2|1|000 01:CC 7 1", "@END", "@MTrk 3", "@END"});
  f.text("Z.SLG", {"@FORMAT 0", "@TIMEBASE 480", "@MTrk 1", "1|1|000 @BEAT 4/4",
                   "1|1|000 10:CC 7 1", "@END"});
  f.select({"A.SLG", "Z.SLG"});
  RecordingTalk talk;
  MergeCheck check = check_formats(f.state, talk);
  ASSERT_TRUE(dissolve_tracks(f.state, talk, check).ok());
  ASSERT_TRUE(link_tracks(f.state, talk, check).ok());
  EXPECT_EQ(check.highest_track, 10);
  EXPECT_EQ(f.lines_of("SMFmerge.SLG"), arrange_form(480, {
                                                              "@MTrk 1",
                                                              "1|1|000 @BEAT 4/4",
                                                              "3|1|000 @CH 1",
                                                              "3|1|000 @BEAT 4/4",
                                                              "@END",
                                                              "",
                                                              "@MTrk 2",
                                                              "2|1|000 01:CC 7 1",
                                                              "@END",
                                                              "",
                                                              "@MTrk 3",
                                                              "@END",
                                                              "",
                                                              "@MTrk 10",
                                                              "3|1|000 @CH 10",
                                                              "3|1|000 10:CC 7 1",
                                                              "@END",
                                                              "",
                                                          }));
}

}  // namespace
}  // namespace quon
