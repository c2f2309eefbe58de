#include "merge/track_linking.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "merge/format_check.h"
#include "merge/merge_test_fixture.h"
#include "merge/slg_text.h"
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

// The files in the listed directory (not the work directory below it).
size_t files_in(const MergeFixture& f) {
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(f.dir.path())) {
    files += entry.is_regular_file() ? 1 : 0;
  }
  return files;
}

// A talk that looks at the directory each time a piece is linked: what the user's directory
// holds while the arrange form is being written.
class LookingTalk : public RecordingTalk {
 public:
  explicit LookingTalk(const MergeFixture& fixture) : fixture_(fixture) {}
  void link_piece(std::string_view, int, int) override {
    seen_texts.push_back(fixture_.lines_of("SMFmerge.SLG"));
    seen_file_counts.push_back(files_in(fixture_));
  }
  std::vector<std::vector<std::string>> seen_texts;
  std::vector<size_t> seen_file_counts;

 private:
  const MergeFixture& fixture_;
};

TEST(TrackLinking, AnArrangeFormFromBeforeStaysUntilTheNewOneIsWhole) {
  MergeFixture f;
  f.text("A.SLG", format1_text(480, 2));
  f.text("B.SLG", format1_text(480, 3));
  f.text("SMFmerge.SLG", {"the merge from before"});
  f.select({"A.SLG", "B.SLG"});
  const size_t files_before = files_in(f);
  LookingTalk talk(f);
  MergeCheck check = check_formats(f.state, talk);
  ASSERT_TRUE(dissolve_tracks(f.state, talk, check).ok());
  ASSERT_TRUE(link_tracks(f.state, talk, check).ok());
  ASSERT_EQ(talk.seen_texts.size(), 4u);  // two tracks of two files
  for (size_t i = 0; i < talk.seen_texts.size(); ++i) {
    EXPECT_EQ(talk.seen_texts[i], std::vector<std::string>{"the merge from before"}) << i;
    // Beside it, only the new one under its temporary name.
    EXPECT_EQ(talk.seen_file_counts[i], files_before + 1) << i;
  }
  std::vector<std::string> merged = f.lines_of("SMFmerge.SLG");
  ASSERT_FALSE(merged.empty());
  EXPECT_EQ(merged[0], "%MIDIFILE ARRANGE FORM");
  EXPECT_EQ(files_in(f), files_before);
}

TEST(TrackLinking, AFailedLinkingLeavesTheOldArrangeFormAndNoTemporary) {
  MergeFixture f;
  f.text("A.SLG", format1_text(480, 2));
  f.text("B.SLG", format1_text(480, 3));
  f.text("SMFmerge.SLG", {"the merge from before"});
  f.select({"A.SLG", "B.SLG"});
  RecordingTalk talk;
  MergeCheck check = check_formats(f.state, talk);
  ASSERT_TRUE(dissolve_tracks(f.state, talk, check).ok());
  // The second file's piece of track 2 cannot be read.
  const std::string piece = f.state.temp_dir + piece_name(2, 2);
  ASSERT_TRUE(std::filesystem::remove(piece));
  std::filesystem::create_directory(piece);
  auto before = f.snapshot();
  Outcome linked = link_tracks(f.state, talk, check);
  EXPECT_FALSE(linked.ok());
  EXPECT_NE(linked.message().find("cannot be read"), std::string::npos) << linked.message();
  EXPECT_EQ(f.lines_of("SMFmerge.SLG"), std::vector<std::string>{"the merge from before"});
  // Only the pieces that were linked are gone; nothing new lies beside the texts.
  for (const auto& [path, contents] : f.snapshot()) {
    EXPECT_TRUE(before.count(path)) << path;
  }
}

}  // namespace
}  // namespace quon
