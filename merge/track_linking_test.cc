#include "merge/track_linking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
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

// Counts the output tracks linking goes through.
class TrackCountingTalk : public RecordingTalk {
 public:
  int tracks = 0;
  void link_track(const MergePanel&) override { ++tracks; }
};

TEST(TrackLinking, ATrackNumberFarBeyondTheOthersCostsOnlyItsTrack) {
  // The numbers between hold no piece: they are neither gone through nor held.
  for (MergedLayout layout : {MergedLayout::kTracks, MergedLayout::kOneTrack}) {
    MergeFixture f;
    f.text("A.SLG", {"@FORMAT 1", "@TIMEBASE 480", "@END", "@MTrk 1", "   1|1|000 @BEAT 4/4",
                     "   2|1|000 @EOT", "@END", "@MTrk 999999999", "   1|2|000 01:CC 7 1", "@END"});
    f.text("B.SLG", format1_text(480, 1));
    f.select({"A.SLG", "B.SLG"});
    TrackCountingTalk talk;
    MergeCheck check = check_formats(f.state, talk);
    MergeOptions options;
    options.layout = layout;
    ASSERT_TRUE(dissolve_tracks(f.state, talk, check, options).ok());
    ASSERT_TRUE(link_tracks(f.state, talk, check, options).ok());
    const std::vector<std::string> lines = f.lines_of("SMFmerge.SLG");
    const std::vector<std::string> tail(lines.begin() + 5, lines.end());
    if (layout == MergedLayout::kTracks) {
      EXPECT_EQ(talk.tracks, 3);
      EXPECT_EQ(tail,
                (std::vector<std::string>{"@MTrk 1", "1|1|000 @BEAT 4/4", "2|1|000 @EOT",
                                          "3|1|000 @BEAT 4/4", "3|1|000 @TEMPO 120", "3|4|000 @EOT",
                                          "@END", "", "@MTrk 2", "3|1|000 01:NOTE C4 100   1|000",
                                          "3|2|010 01:NOTE E4 100   0|240", "3|1|000 @EOT", "@END",
                                          "", "@MTrk 999999999", "1|2|000 01:CC 7 1", "@END", ""}));
    } else {
      EXPECT_EQ(talk.tracks, 1);
      EXPECT_EQ(std::count(tail.begin(), tail.end(), "1|2|000 01:CC 7 1"), 1);
    }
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

// Two texts to merge, and the arrange form of a merge from before beside them.
void two_texts_beside_an_old_merge(MergeFixture& f) {
  f.text("A.SLG", format1_text(480, 2));
  f.text("B.SLG", format1_text(480, 3));
  f.text("SMFmerge.SLG", {"the merge from before"});
  f.select({"A.SLG", "B.SLG"});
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
  two_texts_beside_an_old_merge(f);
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
  two_texts_beside_an_old_merge(f);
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

// The arrange form of these texts, dissolved and linked with the options.
std::vector<std::string> linked(MergeFixture& f, const MergeOptions& options, MergeCheck& check) {
  RecordingTalk talk;
  check = check_formats(f.state, talk);
  EXPECT_TRUE(dissolve_tracks(f.state, talk, check, options).ok());
  EXPECT_TRUE(link_tracks(f.state, talk, check, options).ok());
  EXPECT_TRUE(f.pieces().empty());
  return f.lines_of("SMFmerge.SLG");
}

TEST(TrackLinking, OneTrackHoldsSongAfterSongEachWithAllItsTracks) {
  MergeFixture f;
  f.text("A.SLG", {"@FORMAT 1", "@TIMEBASE 480", "@MTrk 1", "1|1|000 @BEAT 3/4", "2|3|000 @EOT",
                   "@END", "@MTrk 2", "1|1|000 01:NOTE C4 100   1|000", "1|2|000 @BEAT 6/8 36 8",
                   "2|3|000 @EOT", "@END"});
  // A format 0 text stays whole, in its own order: nothing is split to be joined again.
  f.text("Z.SLG",
         {"@FORMAT 0", "@TIMEBASE 480", "@MTrk 1", "1|1|000 @BEAT 4/4", "1|1|000 02:ON D4 90",
          "1|1|000 01:ON C4 80", "1|2|000 02:OFF D4 64", "1|4|000 @EOT", "@END"});
  f.select({"A.SLG", "Z.SLG"});
  MergeOptions options;
  options.layout = MergedLayout::kOneTrack;
  MergeCheck check;
  std::vector<std::string> lines = linked(f, options, check);
  std::vector<std::string> expected = arrange_form(
      480,
      {"@MTrk 1", "1|1|000 @BEAT 3/4", "2|3|000 @EOT", "1|1|000 01:NOTE C4 100   1|000",
       // Only the songs' first tracks' meters may move the bars of a single track.
       "1|2|000 @META 58 06 03 24 08", "2|3|000 @EOT", "3|1|000 @BEAT 4/4", "3|1|000 02:ON D4 90",
       "3|1|000 01:ON C4 80", "3|2|000 02:OFF D4 64", "3|4|000 @EOT", "@END", ""});
  expected[2] = "@FORMAT 0";
  EXPECT_EQ(lines, expected);
}

TEST(TrackLinking, AnExactEndStartsTheNextSongsBarsInsideTheLastBar) {
  MergeFixture f;
  f.text("A.SLG",
         {"@FORMAT 1", "@TIMEBASE 480", "@MTrk 1", "1|1|000 @BEAT 3/4", "2|2|100 @EOT", "@END"});
  f.text("B.SLG",
         {"@FORMAT 1", "@TIMEBASE 480", "@MTrk 1", "1|1|000 @BEAT 4/4", "1|1|000 @TEMPO 90",
          "1|3|000 @EOT", "@END", "@MTrk 2", "1|1|000 01:NOTE C4 100   0|240", "@END"});
  f.text("C.SLG", {"@FORMAT 1", "@TIMEBASE 480", "@MTrk 1", "1|1|000 @TEMPO 100",
                   "2|1|000 @BEAT 2/4", "2|2|000 @EOT", "@END"});
  f.select({"A.SLG", "B.SLG", "C.SLG"});
  MergeOptions options;
  options.song_end = SongEnd::kExact;
  MergeCheck check;
  EXPECT_EQ(linked(f, options, check),
            arrange_form(480, {"@MTrk 1", "1|1|000 @BEAT 3/4", "2|2|100 @EOT",
                               // B's own meter, where A ends: it cuts A's bar 2 short.
                               "2|2|100 @BEAT 4/4", "3|1|000 @TEMPO 90", "3|3|000 @EOT",
                               // C has none at its start: it starts in 4/4 where B ends.
                               "3|3|000 @BEAT 4/4 default", "4|1|000 @TEMPO 100",
                               "5|1|000 @BEAT 2/4", "5|2|000 @EOT", "@END", "", "@MTrk 2",
                               "3|1|000 01:NOTE C4 100   0|240", "@END", ""}));
  EXPECT_EQ(check.entries[1].placement.span, 2);
  EXPECT_EQ(check.entries[2].placement.offset, 2);
  EXPECT_EQ(check.entries[3].placement.offset, 3);
}

TEST(TrackLinking, AtTheLastNoteWhatComesLaterIsWrittenWhereTheNextSongStarts) {
  MergeFixture f;
  f.text("A.SLG", {"@FORMAT 1", "@TIMEBASE 480", "@MTrk 1", "1|1|000 @BEAT 4/4", "8|5|000 @EOT",
                   "@END", "@MTrk 2", "1|1|000 01:NOTE C4 100   1|000", "1|3|000 01:CC 7 1",
                   "3|1|000 01:CC 64 0", "8|5|000 @EOT", "@END"});
  f.text("B.SLG", {"@FORMAT 1", "@TIMEBASE 480", "@MTrk 1", "1|1|000 @BEAT 4/4", "1|4|000 @EOT",
                   "@END", "@MTrk 2", "1|1|000 01:CC 64 127", "@END"});
  f.select({"A.SLG", "B.SLG"});
  MergeOptions options;
  options.song_end = SongEnd::kLastNote;
  MergeCheck check;
  EXPECT_EQ(
      linked(f, options, check),
      arrange_form(
          480, {"@MTrk 1", "1|1|000 @BEAT 4/4", "2|1|000 @EOT", "2|1|000 @BEAT 4/4", "2|4|000 @EOT",
                "@END", "", "@MTrk 2", "1|1|000 01:NOTE C4 100   1|000", "1|3|000 01:CC 7 1",
                "2|1|000 01:CC 64 0", "2|1|000 @EOT", "2|1|000 01:CC 64 127", "@END", ""}));
  EXPECT_EQ(check.entries[1].placement.clamped_lines, 1);  // the pedal, not the ends of track
  // The last song keeps its own end.
  EXPECT_EQ(check.entries[2].placement.clamped_lines, 0);
}

TEST(TrackLinking, SeamsAndMarkersStandInTheFirstTrackBeforeTheSongsOwnLines) {
  MergeFixture f;
  f.text("A.SLG", {"@FORMAT 1", "@TIMEBASE 480", "@MTrk 1", "1|1|000 @NAME \"Alpha\"",
                   "1|1|000 @BEAT 4/4", "1|4|000 @EOT", "@END", "@MTrk 2", "1|1|000 03:ON E4 100",
                   "1|1|000 03:CC 64 127", "1|4|000 @EOT", "@END"});
  f.text("Z.SLG", {"@FORMAT 0", "@TIMEBASE 480", "@MTrk 1", "1|1|000 @BEAT 4/4",
                   "1|1|000 05:NOTE C4 100   0|240", "1|2|000 @EOT", "@END"});
  f.select({"A.SLG", "Z.SLG"});
  MergeOptions options;
  options.seams = SeamStyle::kClean;
  options.markers = true;
  MergeCheck check;
  std::vector<std::string> lines = linked(f, options, check);
  std::vector<std::string> first_track(lines.begin() + 5, lines.begin() + 23);
  EXPECT_EQ(first_track, (std::vector<std::string>{
                             "@MTrk 1", "1|1|000 @MARKER \"Alpha\"", "1|1|000 @NAME \"Alpha\"",
                             "1|1|000 @BEAT 4/4", "1|4|000 @EOT",
                             // A's sounding note, then its channel's pedals, bend and controllers.
                             "2|1|000 03:OFF E4 64", "2|1|000 03:CC 64 0", "2|1|000 03:CC 66 0",
                             "2|1|000 03:CC 67 0", "2|1|000 03:CC 123 0", "2|1|000 03:BEND 0",
                             "2|1|000 03:CC 1 0", "2|1|000 03:CC 121 0",
                             // Z has no name: its file's.
                             "2|1|000 @MARKER \"Z.SLG\"", "2|1|000 @CH 1", "2|1|000 @BEAT 4/4",
                             "2|2|000 @EOT", "@END"}));
}

// A talk that notes which piece is linked, in what order.
class PieceNotingTalk : public RecordingTalk {
 public:
  void link_piece(std::string_view name, int track, int) override {
    told.push_back(std::string(name) + " " + std::to_string(track));
  }
};

// Texts whose pieces hold what the linker raises or leaves: lines of measure 0, lines that are
// no position, blank lines, a song that has a track the others have not, long pieces.
void texts_of_all_shapes(MergeFixture& f) {
  f.text("A.SLG", format1_text(480, 2));
  std::vector<std::string> b = {"@FORMAT 1",
                                "@TIMEBASE 480",
                                "@MTrk 1",
                                "1|1|000 @BEAT 3/4",
                                "0|1|000 @TEXT \"zero\"",
                                "not a position",
                                "",
                                "@END",
                                "@MTrk 3"};
  for (int measure = 1; measure <= 3000; ++measure) {
    b.push_back(std::to_string(measure) + "|1|000 02:NOTE C4 100   0|240");
  }
  b.push_back("@END");
  f.text("B.SLG", b);
  f.text("C.SLG", format1_text(240, 5));
  f.select({"A.SLG", "B.SLG", "C.SLG"});
}

// How a linking of texts_of_all_shapes ended, with one thread or with pieces read ahead;
// `break_piece` makes the second file's piece of track 3 unreadable first.
struct LinkingSeen {
  bool ok = false;
  std::string message;  // without the fixture's directory
  std::vector<std::string> arrange_form;
  std::vector<std::string> told;
  std::map<std::string, std::string> files_left;  // by path below the fixture's directory
};
LinkingSeen link_all_shapes(int linking_threads, bool break_piece) {
  MergeFixture f;
  texts_of_all_shapes(f);
  MergeOptions options;
  options.linking_threads = linking_threads;
  PieceNotingTalk talk;
  MergeCheck check = check_formats(f.state, talk);
  LinkingSeen seen;
  if (!dissolve_tracks(f.state, talk, check, options).ok()) return seen;
  if (break_piece) {
    const std::string piece = f.state.temp_dir + piece_name(2, 3);
    std::filesystem::remove(piece);
    std::filesystem::create_directory(piece);
  }
  const Outcome linked = link_tracks(f.state, talk, check, options);
  seen.ok = linked.ok();
  if (!linked.ok()) seen.message = linked.message().substr(f.dir.path().size());
  seen.arrange_form = f.lines_of("SMFmerge.SLG");
  seen.told = talk.told;
  for (const auto& [path, contents] : f.snapshot()) {
    seen.files_left[path.substr(f.dir.path().size())] = contents;
  }
  return seen;
}

TEST(TrackLinking, PiecesReadAheadGiveTheSameArrangeFormAndTalk) {
  const LinkingSeen one = link_all_shapes(1, false);
  ASSERT_TRUE(one.ok);
  const LinkingSeen ahead = link_all_shapes(3, false);
  ASSERT_TRUE(ahead.ok);
  EXPECT_EQ(ahead.arrange_form, one.arrange_form);
  EXPECT_EQ(ahead.told, one.told);
  EXPECT_EQ(ahead.files_left, one.files_left);  // the pieces gone, the form in place
  // B's notes follow A's two measures; a line of measure 0 stays as it is.
  const std::vector<std::string>& form = one.arrange_form;
  EXPECT_NE(std::find(form.begin(), form.end(), "3002|1|000 02:NOTE C4 100   0|240"), form.end());
  EXPECT_NE(std::find(form.begin(), form.end(), "0|1|000 @TEXT \"zero\""), form.end());
}

TEST(TrackLinking, APieceThatCannotBeReadAheadFailsAsItWouldInTurn) {
  const LinkingSeen one = link_all_shapes(1, true);
  const LinkingSeen ahead = link_all_shapes(3, true);
  EXPECT_FALSE(one.ok);
  EXPECT_NE(one.message.find("cannot be read"), std::string::npos) << one.message;
  EXPECT_EQ(ahead.message, one.message);
  EXPECT_EQ(ahead.told, one.told);
  EXPECT_EQ(ahead.files_left, one.files_left);
}

}  // namespace
}  // namespace quon
