/*
 * Runs the dissolving on small song texts written into a fixture's own directory and looks at what
 * it leaves there. A test selects its texts, lets check_formats make the MergeCheck from them, and
 * hands that to dissolve_tracks, which cuts the pieces and fills in the entries; the check has to
 * come first. The earlier tests spell out the expected lines of the pieces. Most of the later ones
 * dissolve the same texts in turn and side by side and take the run in turn as the measure, so a
 * rule about content belongs in the earlier ones.
 */
#include "merge/track_dissolving.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "merge/format_check.h"
#include "merge/merge_test_fixture.h"
#include "merge/slg_text.h"

namespace quon {
namespace {

// Dissolving alone, after the check, with the pieces left for the test to read.
MergeCheck dissolved(MergeFixture& f) {
  RecordingTalk talk;
  MergeCheck check = check_formats(f.state, talk);
  Outcome done = dissolve_tracks(f.state, talk, check);
  // EXPECT and not ASSERT, because an ASSERT can't leave a function that returns a value; after a
  // failure the caller still gets the check and goes on.
  EXPECT_TRUE(done.ok()) << done.message();
  return check;
}

// From timebase 96 to 480 the ticks grow fivefold, so 010 becomes 050 both in the position and in
// the length of the note. Text between blocks and the block numbered 0 leave nothing behind, and
// the last block counts although no @END closes it.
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
  // Measure 7 comes from track 1; track 3, dissolved later, ends in measure 5 and must not lower
  // it. Entries are numbered from 1 in the order of selection, as the pieces are.
  EXPECT_EQ(check.entries[1].last_measure, 7);
  EXPECT_EQ(check.entries[1].beat_state, BeatState::kMarked);
  EXPECT_EQ(check.entries[2].beat_state, BeatState::kNone);
  // The highest number, not the count: A.SLG has pieces for tracks 1 and 3 and none for 2.
  EXPECT_EQ(check.highest_track, 3);
  EXPECT_TRUE(f.exists("A.SLG"));  // the user's texts stay
}

// Lines that name a channel go to the piece of that number, the others to channel 1's, and a
// continuation line such as "+ F7" stays behind the line it continues. Lines keep their order from
// the text even where the positions run backwards, and a piece opens with an @CH line for its
// channel.
TEST(TrackDissolving, Format0ChannelsGetPiecesOfTheirOwn) {
  MergeFixture f;
  f.text("Z.SLG", {"@FORMAT 0", "@TIMEBASE 480", "@MTrk 1", "   1|1|000 @BEAT 4/4",
                   "   1|1|000 10:NOTE C2 100   0|120", "   1|1|000 02:PROG 5",
                   "   1|2|000 01:NOTE C4 100   1|000", "   1|1|000 @SYSEX F0 7E F7", "+ F7",
                   "   3|1|000 @EOT", "@END"});
  f.text("B.SLG", format1_text(480, 1));
  // The flags mark Z.SLG as made by this run and B.SLG as the user's, which decides whether a text
  // is deleted after dissolving.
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
  // For a format 0 file the channel number takes the place of the track number, so channel 10
  // gives 10 although just three pieces exist.
  EXPECT_EQ(check.highest_track, 10);
  EXPECT_EQ(check.entries[1].beat_state, BeatState::kMarked);
  EXPECT_EQ(check.entries[1].last_measure, 3);
  EXPECT_FALSE(f.exists("Z.SLG"));  // made by this run
}

TEST(TrackDissolving, AFormat0SongWithoutChannelEventsKeepsItsTrack) {
  // Only tempo, meter and end: its lines all go to channel 1's piece, which linking must copy.
  MergeFixture f;
  const std::vector<std::string> song = {"@FORMAT 0",
                                         "@TIMEBASE 480",
                                         "@END",
                                         "@MTrk 1",
                                         "   1|1|000 @TEMPO 100",
                                         "   1|1|000 @BEAT 3/4",
                                         "   3|1|000 @EOT",
                                         "@END"};
  f.text("A.SLG", song);
  f.text("B.SLG", song);
  f.select({"A.SLG", "B.SLG"});
  MergeCheck check = dissolved(f);
  EXPECT_EQ(f.pieces(), (std::vector<std::string>{"_tmp_001.001", "_tmp_002.001"}));
  EXPECT_EQ(f.lines_of("work/_tmp_001.001"),
            (std::vector<std::string>{"1|1|000 @CH 1", "1|1|000 @TEMPO 100", "1|1|000 @BEAT 3/4",
                                      "3|1|000 @EOT"}));
  EXPECT_EQ(check.highest_track, 1);
}

// Sixteen channels are more than get a piece directly, so the rest are gathered in an overflow
// piece first and sorted out from there.
TEST(TrackDissolving, ChannelsBeyondTheBudgetGoThroughTheOverflowPiece) {
  MergeFixture f;
  std::vector<std::string> text = {"@FORMAT 0", "@TIMEBASE 480", "@MTrk 1"};
  // Two rounds, so that a channel comes back after the others have been seen: its second line must
  // land behind its first, whichever way the two were written.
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
    // The number after @CH has no leading zero, while the event lines keep their two digits: "@CH
    // 1" stands above "01:CC 7 1".
    EXPECT_EQ(f.lines_of("work/" + piece_name(1, channel)),
              (std::vector<std::string>{"1|1|000 @CH " + std::to_string(channel), first, second}))
        << channel;
  }
  // The overflow piece is a passing aid and must be gone once its lines are in the pieces of their
  // channels.
  EXPECT_FALSE(f.exists("work/_tmp_001.___"));
}

// The files below the fixture's directory, by their paths there, with their bytes.
std::map<std::string, std::string> files_of(const MergeFixture& f) {
  std::map<std::string, std::string> files;
  // Cutting off the directory leaves keys such as "/A.SLG", with the leading slash, so that the
  // maps of two fixtures can be compared.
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
    // The channel number serves as the measure too, so the sixteen lines differ in position; the
    // zero in front keeps the channel at two digits.
    all.push_back("   " + std::to_string(channel) + "|1|000 " + (channel < 10 ? "0" : "") +
                  std::to_string(channel) + ":CC 7 1");
  }
  f.text("ALL.SLG", all);
  f.text("B.SLG", format1_text(480, 6));
  f.select({"A.SLG", "Z.SLG", "ALL.SLG", "B.SLG"}, {false, true, true, false});
}

// Two fixtures, because dissolving writes pieces and deletes texts: a second run in the same
// directory would not start from the same state.
TEST(TrackDissolving, FilesDissolvedSideBySideComeOutAsOneAfterAnother) {
  MergeFixture one;
  MergeFixture side;
  texts_of_every_kind(one);
  texts_of_every_kind(side);
  RecordingTalk talk;
  MergeCheck in_turn = check_formats(one.state, talk);
  MergeCheck at_once = check_formats(side.state, talk);
  MergeOptions options;
  // Has the facts of the songs gathered, which the loop at the end compares through facts().
  options.describe_songs = true;
  ASSERT_TRUE(dissolve_tracks(one.state, talk, in_turn, options).ok());
  // Set after the first run, which therefore uses the default number of threads.
  options.dissolving_threads = 3;
  ASSERT_TRUE(dissolve_tracks(side.state, talk, at_once, options).ok());

  // Covers the bytes of the pieces and also which texts were deleted, since a file left over on
  // one side makes the maps differ.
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
    EXPECT_EQ(a.facts().end_tick, b.facts().end_tick) << position;
    EXPECT_EQ(a.facts().channels, b.facts().channels) << position;
    EXPECT_EQ(a.facts().title_lines, b.facts().title_lines) << position;
  }
}

// B.SLG and D.SLG both fail, and with three threads D's failure may well come first. The message
// must name B all the same, so that the outcome doesn't depend on the timing of the threads.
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

// The work directory, and what dissolving told and learnt, as a test compares them.
struct DissolvingSeen {
  std::string outcome;
  std::map<std::string, std::string> files;
  int highest_track = 0;
  std::vector<std::string> entries;
  // Compares the fields one by one, the bytes of the files included; a new field joins the
  // comparison by itself.
  bool operator==(const DissolvingSeen&) const = default;
};

// GoogleTest finds this function through the type's namespace and uses it in failure messages. It
// gives the sizes of the files, not their bytes, as some texts here are over 1 MiB long.
void PrintTo(const DissolvingSeen& seen, std::ostream* out) {
  *out << seen.outcome << "; highest " << seen.highest_track << ";";
  for (const std::string& entry : seen.entries) *out << " [" << entry << "]";
  for (const auto& [path, bytes] : seen.files) *out << "\n  " << path << ": " << bytes.size();
}

// Dissolves a text of the reference timebase and then a format 1 text (its bytes as given), the
// latter's tracks side by side or in turn; `prepare` may spoil the work directory first.
DissolvingSeen dissolving_seen(const std::string& text, bool side_by_side,
                               void (*prepare)(MergeFixture&)) {
  MergeFixture f;
  f.dir.file("A.SLG", text);
  f.text("B.SLG", format1_text(480, 2));
  // A.SLG, the text under test, comes second, so its pieces carry the number 2; the cases that
  // block a piece rely on this.
  f.select({"B.SLG", "A.SLG"});
  if (prepare != nullptr) prepare(f);
  RecordingTalk talk;
  MergeCheck check = check_formats(f.state, talk);
  MergeOptions options;
  BlockSplitLimits split_limits;
  if (side_by_side) {
    options.dissolving_threads = 2;
    // No lower limit of size, at most 4 threads for one file, and 8 processors in all, which
    // leaves some over after the 2 threads for files.
    split_limits = {0, 4, 8};  // however small the text, on any machine
  }
  Outcome done = dissolve_tracks(f.state, talk, check, options, split_limits);
  DissolvingSeen seen;
  seen.outcome = done.ok() ? "done" : done.message();
  // The message names the work directory, which differs between the runs.
  if (size_t at = seen.outcome.find(f.dir.path()); at != std::string::npos) {
    seen.outcome.replace(at, f.dir.path().size(), "DIR");
  }
  seen.highest_track = check.highest_track;
  for (size_t position = 1; position < check.entries.size(); ++position) {
    const MergeEntry& entry = check.entries[position];
    std::string pieces;
    // One digit for a track, from 0 up to the highest: pieces for tracks 1 and 3 give "0101". The
    // loop runs through all numbers below the highest, so texts passed here need small track
    // numbers.
    for (int track = 0; track <= check.highest_track; ++track) {
      pieces += entry.has_piece(track) ? '1' : '0';
    }
    seen.entries.push_back("measure " + std::to_string(entry.last_measure) + " beat " +
                           std::to_string(static_cast<int>(entry.beat_state)) + " pieces " +
                           pieces);
  }
  // After a failure the pieces are discarded; which were written by then is not compared.
  if (done.ok()) seen.files = files_of(f);
  return seen;
}

// The expected value is the run in turn, not a written list, so a case shows that both ways agree,
// not that the pieces are right.
TEST(TrackDissolving, TracksSideBySideComeOutAsInTurn) {
  const std::string head = "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 96\r\n@END\r\n";
  // The ticks need rescaling here as well: 048 becomes 240 and the length 1|020 becomes 1|100. In
  // track 3 measure 9 stands before measure 4, so the last line doesn't hold the highest measure.
  const std::string tracks =
      "@MTrk 1\r\n   1|1|000 @BEAT 3/4\r\n   2|1|010 @TEMPO 90\r\n@END\r\n"
      "@MTrk 2\r\n   3|2|048 01:NOTE C4 100   1|020\r\n@END\r\n"
      "@MTrk 3\r\n   9|1|001 02:CC 7 1\r\n   4|1|000 @EOT\r\n@END\r\n";
  struct Case {
    const char* name;
    std::string text;
    void (*prepare)(MergeFixture&) = nullptr;
  } cases[] = {
      {"rescaled", head + tracks},
      {"LF",
       "@FORMAT 1\n@TIMEBASE 96\n@MTrk 2\n   2|1|010 01:CC 7 1\n@END\n@MTrk 1\n"
       "   5|1|000 @BEAT 2/4\n@END\n"},
      {"blank lines and blanks before keywords",
       head + "\r\n   @mtrk 1\r\n\r\n   1|1|000 @Beat 6/8\r\n   @end\r\n\r\n  @MTRK 3\r\n"
              "   7|1|000 @EOT\r\n  @End\r\n"},
      {"lines between blocks, a block numbered 0",
       head +
           "between\r\n@MTrk 0\r\n1|1|000 not taken\r\n@MTrk 2\r\n2|1|000 01:CC 1 2\r\n"
           "@END\r\n@END\r\nafter\r\n" +
           tracks},
      {"@MTrk text inside a block", head + "@MTrk 1\r\n1|1|000 @TEXT \"@MTrk 2\"\r\n@MTrk 2\r\n"
                                           "2|1|000 @EOT\r\n@END\r\n@MTrk 2\r\n1|1|000 @EOT\r\n"},
      {"a track that comes twice", head + tracks + "@MTrk 2\r\n   8|1|000 @EOT\r\n@END\r\n"},
      {"no beat in track 1, a track beyond 16", head +
                                                    "@MTrk 1\r\n   1|1|000 @TEMPO 90\r\n@END\r\n"
                                                    "@MTrk 40\r\n   1|1|000 @BEAT 4/4\r\n@END\r\n"},
      {"a Ctrl-Z before the end", head + tracks + "@MTrk 4\r\n   6|1|000 @EOT\r\n\x1A"},
      {"a Ctrl-Z line", head + "@MTrk 1\r\n\x1A\r\n   2|1|000 @EOT\r\n@END\r\n" + tracks},
      {"the last block without its end", head + tracks + "@MTrk 5\r\n   12|1|000 @EOT"},
      {"no block", head},
      {"a piece that cannot be made", head + tracks,
       [](MergeFixture& f) { f.dir.directory("work/" + piece_name(2, 2)); }},
      {"the first piece that cannot be made", head + tracks,
       [](MergeFixture& f) {
         // A directory with the name of a piece keeps the file from being made. Tracks 1 and 3 are
         // both blocked, and the run side by side has to report the same one as the run in turn.
         f.dir.directory("work/" + piece_name(2, 1));
         f.dir.directory("work/" + piece_name(2, 3));
       }},
  };
  for (const Case& c : cases) {
    const DissolvingSeen in_turn = dissolving_seen(c.text, false, c.prepare);
    EXPECT_EQ(dissolving_seen(c.text, true, c.prepare), in_turn) << c.name;
    // Without this, a case in which both ways failed alike would pass, with no files compared.
    if (c.prepare == nullptr) {
      EXPECT_EQ(in_turn.outcome, "done") << c.name;
    }
  }
}

TEST(TrackDissolving, ATrackNumberBeyondTheCompilersIsRefusedAtOnce) {
  // Refused at its header, with the line, before anything is held for the tracks below it; the
  // largest number the compiler reads is taken.
  const std::string head =
      "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n"
      "@MTrk 1\r\n   1|1|000 @BEAT 3/4\r\n@END\r\n";
  const std::string refused = "A.SLG : line 9: @MTrk needs a track number from 1 to 999999999";
  // 2000000000 still fits a 32-bit int, the twenty nines don't even fit 64 bits, and 1000000000 is
  // one above the limit.
  const struct Case {
    const char* header;
    std::string outcome;
  } cases[] = {
      {"@MTrk 2000000000", refused},
      {"@MTrk 99999999999999999999", refused},
      {"@MTrk 1000000000", refused},
      {"@MTrk 999999999", "done"},
  };
  for (const Case& c : cases) {
    for (bool side_by_side : {false, true}) {
      MergeFixture f;
      f.dir.file("A.SLG", head + c.header + "\r\n   2|1|000 01:CC 7 1\r\n@END\r\n");
      f.text("B.SLG", format1_text(480, 2));
      f.select({"B.SLG", "A.SLG"});
      RecordingTalk talk;
      MergeCheck check = check_formats(f.state, talk);
      MergeOptions options;
      BlockSplitLimits split_limits;
      if (side_by_side) {
        options.dissolving_threads = 2;
        split_limits = {0, 4, 8};
      }
      Outcome done = dissolve_tracks(f.state, talk, check, options, split_limits);
      EXPECT_EQ(done.ok() ? "done" : done.message(), c.outcome)
          << c.header << (side_by_side ? ", side by side" : "");
      if (done.ok()) {
        // The single high track must not bring its neighbours along: the number just below it has
        // no piece.
        EXPECT_EQ(check.highest_track, 999999999);
        EXPECT_TRUE(check.entries[2].has_piece(999999999));
        EXPECT_FALSE(check.entries[2].has_piece(999999998));
        EXPECT_EQ(f.lines_of("work/" + piece_name(2, 999999999)),
                  (std::vector<std::string>{"2|1|000 01:CC 7 1"}));
      }
      EXPECT_TRUE(f.exists("A.SLG"));
    }
  }
}

TEST(TrackDissolving, ALastLineWithoutItsEndIsDissolvedAsWithIt) {
  // The last lines begin where the reader's buffer (64 KiB) and the block finder's (1 MiB) end,
  // and in a small text; in turn and side by side.
  const std::string head = "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n";
  const std::string tracks =
      "@MTrk 1\r\n   1|1|000 @BEAT 3/4\r\n@END\r\n@MTrk 2\r\n   3|2|048 01:CC 7 1\r\n@END\r\n";
  const std::string endings[] = {
      "%" + std::string(1000, 'A'),
      "@MTrk 3\r\n   2|1|000 @TEXT \"" + std::string(1000, 'x') + "\"\r\n@END",
      "@MTrk 3\r\n   2|1|000 @TEXT \"" + std::string(1000, 'x') + "\"",
      "@MTrk 3\r\n   2|1|000 @EOT\r\n\x1A",
  };
  // The ending starts 3 bytes before 65536 and before 1048576, so its first line runs across the
  // boundary; at 300 the whole text is far smaller than either buffer.
  for (size_t at : {size_t{300}, (size_t{1} << 16) - 3, (size_t{1} << 20) - 3}) {
    std::string before = head + tracks;
    while (at - before.size() > 4000) before += ";" + std::string(1999, 'c') + "\r\n";
    // The last filler takes up the rest; the 3 are its semicolon and its line end. For 300 that
    // makes 173 letters, 176 bytes in all.
    before += ";" + std::string(at - before.size() - 3, 'c') + "\r\n";
    ASSERT_EQ(before.size(), at);
    for (const std::string& ending : endings) {
      for (bool side_by_side : {false, true}) {
        // What dissolving made, without the text itself.
        auto made = [&](const char* end) {
          DissolvingSeen seen = dissolving_seen(before + ending + end, side_by_side, nullptr);
          // The text differs between the runs by its line end alone, which would spoil the
          // comparison.
          seen.files.erase("/A.SLG");
          return seen;
        };
        const DissolvingSeen ended = made("\r\n");
        // Files are collected after a success only, so this also makes sure that the comparisons
        // below have pieces to compare.
        EXPECT_EQ(ended.outcome, "done");
        for (const char* end : {"", "\n", "\r"}) {
          EXPECT_EQ(made(end), ended)
              << at << ", " << ending.substr(0, 20) << ", line end " << strlen(end) << ", "
              << (side_by_side ? "side by side" : "in turn");
        }
      }
    }
  }
}

}  // namespace
}  // namespace quon
