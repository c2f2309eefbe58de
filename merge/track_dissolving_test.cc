#include "merge/track_dissolving.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "merge/format_check.h"
#include "merge/merge_test_fixture.h"
#include "merge/slg_text.h"

namespace quon {
namespace {

TEST(TrackDissolving, TicksAreRescaledToWholeTicks) {
  struct Case {
    const char* line;
    float ratio;
    const char* written;
    int measure;
  } cases[] = {
      {"2|1|010 01:NOTE C4 100   1|010", 5, "2|1|050 01:NOTE C4 100   1|050", 2},
      {"1|1|000 @TEMPO 120", 5, "1|1|000 @TEMPO 120", 1},
      {"3|2|007 01:CC 7 100", 1.25f, "3|2|009 01:CC 7 100", 3},  // 8.75 to 9
      {"1|1|400 01:CC 7 100", 5, "1|1|2000 01:CC 7 100", 1},     // widened
      {"4|1|1919 01:CC 7 100", 2, "4|1|3838 01:CC 7 100", 4},
  };
  for (const Case& c : cases) {
    std::string out;
    int32_t measure = 0;
    rescale_position_line(c.line, c.ratio, out, measure);
    EXPECT_EQ(out, c.written);
    EXPECT_EQ(measure, c.measure);
  }
}

// Dissolving alone, after the check, with the pieces left for the test to read.
MergeCheck dissolved(MergeFixture& f) {
  RecordingTalk talk;
  MergeCheck check = check_formats(f.state, talk);
  Outcome done = dissolve_tracks(f.state, talk, check);
  EXPECT_TRUE(done.ok()) << done.message();
  return check;
}

TEST(TrackDissolving, Format1TracksBecomePiecesWithoutTheirHeaders) {
  MergeFixture f;
  f.text("A.SLG",
         {"@MThd", "@FORMAT 1", "@TIMEBASE 96", "@END", "  @MTRK 1", "   1|1|000 @Beat 3/4",
          "   7|1|000 @EOT", "@END", "between tracks", "@MTrk 0", "1|1|000 skipped", "@END",
          "@MTrk 3", "   2|3|010 01:NOTE C4 100   1|010", "   5|1|000 @EOT"});
  f.text("B.SLG", {"@FORMAT 1", "@TIMEBASE 480", "@MTrk 1", "   1|1|000 @TEMPO 90", "@END"});
  f.select({"A.SLG", "B.SLG"});
  MergeCheck check = dissolved(f);
  EXPECT_EQ(f.pieces(), (std::vector<std::string>{"_tmp_001.001", "_tmp_001.003", "_tmp_002.001"}));
  EXPECT_EQ(f.lines_of("work/_tmp_001.001"),
            (std::vector<std::string>{"1|1|000 @Beat 3/4", "7|1|000 @EOT"}));
  EXPECT_EQ(f.lines_of("work/_tmp_001.003"),
            (std::vector<std::string>{"2|3|050 01:NOTE C4 100   1|050", "5|1|000 @EOT"}));
  EXPECT_EQ(check.entries[1].last_measure, 7);
  EXPECT_EQ(check.entries[1].beat_state, BeatState::kMarked);
  EXPECT_EQ(check.entries[2].beat_state, BeatState::kNone);
  EXPECT_EQ(check.highest_track, 3);
  EXPECT_TRUE(f.exists("A.SLG"));  // the user's texts stay
}

TEST(TrackDissolving, Format0ChannelsGetPiecesOfTheirOwn) {
  MergeFixture f;
  f.text("Z.SLG", {"@FORMAT 0", "@TIMEBASE 480", "@MTrk 1", "   1|1|000 @BEAT 4/4",
                   "   1|1|000 10:NOTE C2 100   0|120", "   1|1|000 02:PROG 5",
                   "   1|2|000 01:NOTE C4 100   1|000", "   1|1|000 @SYSEX F0 7E F7", "+ F7",
                   "   3|1|000 @EOT", "@END"});
  f.text("B.SLG", format1_text(480, 1));
  f.select({"Z.SLG", "B.SLG"}, {true, false});
  MergeCheck check = dissolved(f);
  EXPECT_EQ(f.lines_of("work/_tmp_001.001"),
            (std::vector<std::string>{"1|1|000 @CH 1", "1|1|000 @BEAT 4/4",
                                      "1|2|000 01:NOTE C4 100   1|000", "1|1|000 @SYSEX F0 7E F7",
                                      "+ F7", "3|1|000 @EOT"}));
  EXPECT_EQ(f.lines_of("work/_tmp_001.002"),
            (std::vector<std::string>{"1|1|000 @CH 2", "1|1|000 02:PROG 5"}));
  EXPECT_EQ(f.lines_of("work/_tmp_001.010"),
            (std::vector<std::string>{"1|1|000 @CH 10", "1|1|000 10:NOTE C2 100   0|120"}));
  EXPECT_EQ(check.highest_track, 10);
  EXPECT_EQ(check.entries[1].beat_state, BeatState::kMarked);
  EXPECT_EQ(check.entries[1].last_measure, 3);
  EXPECT_FALSE(f.exists("Z.SLG"));  // made by this run
}

TEST(TrackDissolving, ChannelsBeyondTheBudgetGoThroughTheOverflowPiece) {
  MergeFixture f;
  std::vector<std::string> text = {"@FORMAT 0", "@TIMEBASE 480", "@MTrk 1"};
  for (int round = 1; round <= 2; ++round) {
    for (int channel = 1; channel <= 16; ++channel) {
      char line[64];
      std::snprintf(line, sizeof line, "   %d|1|000 %02d:CC 7 %d", round, channel, channel);
      text.push_back(line);
    }
  }
  f.text("ALL.SLG", text);
  f.text("B.SLG", format1_text(480, 1));
  f.select({"ALL.SLG", "B.SLG"});
  MergeCheck check = dissolved(f);
  EXPECT_EQ(check.highest_track, 16);
  for (int channel = 1; channel <= 16; ++channel) {
    char first[64], second[64];
    std::snprintf(first, sizeof first, "1|1|000 %02d:CC 7 %d", channel, channel);
    std::snprintf(second, sizeof second, "2|1|000 %02d:CC 7 %d", channel, channel);
    EXPECT_EQ(f.lines_of("work/" + piece_name(1, channel)),
              (std::vector<std::string>{"1|1|000 @CH " + std::to_string(channel), first, second}))
        << channel;
  }
  EXPECT_FALSE(f.exists("work/_tmp_001.___"));
}

// The files below the fixture's directory, by their paths there, with their bytes.
std::map<std::string, std::string> files_of(const MergeFixture& f) {
  std::map<std::string, std::string> files;
  for (const auto& [path, bytes] : f.snapshot()) files[path.substr(f.dir.path().size())] = bytes;
  return files;
}

// Texts of every kind that dissolving takes: rescaled, split by channel (beyond the budget too),
// as they stand; made by the run or the user's.
void texts_of_every_kind(MergeFixture& f) {
  f.text("A.SLG",
         {"@FORMAT 1", "@TIMEBASE 96", "@MTrk 1", "   1|1|000 @BEAT 3/4", "   1|1|000 @NAME \"a\"",
          "@END", "@MTrk 3", "   2|3|010 01:NOTE C4 100   1|010", "   5|1|000 @EOT", "@END"});
  f.text("Z.SLG", {"@FORMAT 0", "@TIMEBASE 480", "@MTrk 1", "   1|1|000 10:NOTE C2 100   0|120",
                   "   1|1|000 02:PROG 5", "   4|1|000 @EOT", "@END"});
  std::vector<std::string> all = {"@FORMAT 0", "@TIMEBASE 480", "@MTrk 1"};
  for (int channel = 1; channel <= 16; ++channel) {
    all.push_back("   " + std::to_string(channel) + "|1|000 " + (channel < 10 ? "0" : "") +
                  std::to_string(channel) + ":CC 7 1");
  }
  f.text("ALL.SLG", all);
  f.text("B.SLG", format1_text(480, 6));
  f.select({"A.SLG", "Z.SLG", "ALL.SLG", "B.SLG"}, {false, true, true, false});
}

TEST(TrackDissolving, FilesDissolvedSideBySideComeOutAsOneAfterAnother) {
  MergeFixture one;
  MergeFixture side;
  texts_of_every_kind(one);
  texts_of_every_kind(side);
  RecordingTalk talk;
  MergeCheck in_turn = check_formats(one.state, talk);
  MergeCheck at_once = check_formats(side.state, talk);
  MergeOptions options;
  options.describe_songs = true;
  ASSERT_TRUE(dissolve_tracks(one.state, talk, in_turn, options).ok());
  options.dissolving_threads = 3;
  ASSERT_TRUE(dissolve_tracks(side.state, talk, at_once, options).ok());

  EXPECT_EQ(files_of(one), files_of(side));
  EXPECT_TRUE(side.exists("work/" + piece_name(3, 16)));  // through the overflow piece
  EXPECT_FALSE(side.exists("Z.SLG"));
  EXPECT_EQ(in_turn.highest_track, at_once.highest_track);
  for (size_t position = 1; position < in_turn.entries.size(); ++position) {
    const MergeEntry& a = in_turn.entries[position];
    const MergeEntry& b = at_once.entries[position];
    EXPECT_EQ(a.last_measure, b.last_measure) << position;
    EXPECT_EQ(a.beat_state, b.beat_state) << position;
    EXPECT_EQ(a.pieces, b.pieces) << position;
    EXPECT_EQ(a.facts.end_tick, b.facts.end_tick) << position;
    EXPECT_EQ(a.facts.channels, b.facts.channels) << position;
    EXPECT_EQ(a.facts.title_lines, b.facts.title_lines) << position;
  }
}

TEST(TrackDissolving, SideBySideTheFirstFileThatFailsIsTheOneTold) {
  for (int threads : {1, 3}) {
    MergeFixture f;
    for (const char* name : {"A.SLG", "B.SLG", "C.SLG", "D.SLG"})
      f.text(name, format1_text(480, 2));
    f.select({"A.SLG", "B.SLG", "C.SLG", "D.SLG"});
    RecordingTalk talk;
    MergeCheck check = check_formats(f.state, talk);
    // Gone between the check and the dissolving.
    std::filesystem::remove(f.dir.path() + "/B.SLG");
    std::filesystem::remove(f.dir.path() + "/D.SLG");
    MergeOptions options;
    options.dissolving_threads = threads;
    Outcome done = dissolve_tracks(f.state, talk, check, options);
    ASSERT_FALSE(done.ok()) << threads;
    EXPECT_NE(done.message().find("B.SLG : cannot be read."), std::string::npos)
        << threads << ": " << done.message();
    EXPECT_TRUE(f.exists("A.SLG"));
    EXPECT_TRUE(f.exists("C.SLG"));
  }
}

}  // namespace
}  // namespace quon
