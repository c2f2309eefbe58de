// rcp2smf run as a program on songs the tests build, in a directory of their own; midicsv reads
// what it wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "libs/converter/tests/converter_runs.h"
#include "libs/converter/tests/midicsv_records.h"
#include "libs/rcp/tests/song_builder.h"
#include "libs/slg/tests/test_support.h"

namespace rcp_testing {
namespace {

using converter_testing::notes_in;
using slg_testing::ProgramResult;
using slg_testing::ScratchDirectory;
using Names = std::vector<std::string>;

// The binary's path comes from the build as a macro. A call runs it on the given arguments in a
// directory, with an optional third argument as its standard input, and gives back its status,
// output and error text.
const converter_testing::ConverterProgram rcp2smf{RCP2SMF_BINARY};

// Each note takes 48 steps, so the second starts at tick 48, two keys higher: small_song(60) reads
// back as "0 60" and "48 62".
SongPlan small_song(int key) {
  SongPlan song;
  song.title = "Small";
  TrackPlan t;
  t.events = {note(key, 48, 40, 100), note(key + 2, 48, 40, 100), measure_end()};
  song.tracks = {t};
  return song;
}

// The system exclusives midicsv finds: "tick length, bytes".
std::vector<std::string> exclusives_in(const std::string& path) {
  std::vector<std::string> found;
  for (std::string record : converter_testing::midicsv_records(path, {"System_exclusive"})) {
    // Cuts the record's type out from behind the tick: "0 System_exclusive, 10, 65, ..." becomes
    // "0 10, 65, ...".
    found.push_back(record.erase(record.find(' ') + 1, std::string("System_exclusive, ").size()));
  }
  return found;
}

TEST(Cli, EachSongsSmfStandsBesideItUnderItsBaseName) {
  ScratchDirectory dir;
  slg_testing::write_file(dir.file("SONG.RCP"), rcp_file(small_song(60)));
  slg_testing::write_file(dir.file("tune.g36"), g36_file(small_song(64)));
  slg_testing::write_file(dir.file("Mixed.R36"), rcp_file(small_song(67)));
  slg_testing::write_file(dir.file("Half.Rcp"), rcp_file(small_song(70)));
  ProgramResult r = rcp2smf({"SONG.RCP", "tune.g36", "Mixed.R36", "Half.Rcp"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The names come in byte order, where capitals precede small letters, so Half.Rcp stands before
  // Half.mid. The new extension is wholly in one case: .Rcp gives .mid, not .Mid.
  EXPECT_EQ(dir.names(), (Names{"Half.Rcp", "Half.mid", "Mixed.MID", "Mixed.R36", "SONG.MID",
                                "SONG.RCP", "tune.g36", "tune.mid"}));
  EXPECT_EQ(notes_in(dir.file("SONG.MID")), (Names{"0 60", "48 62"}));
  EXPECT_EQ(notes_in(dir.file("tune.mid")), (Names{"0 64", "48 66"}));
}

TEST(Cli, AnSmfThereIsReplacedWhateverTheCaseOfItsName) {
  ScratchDirectory dir;
  slg_testing::write_file(dir.file("SONG.RCP"), rcp_file(small_song(60)));
  slg_testing::write_file(dir.file("song.mid"), "old");
  // A mode that a new file would hardly get by itself, so finding it again below shows that it was
  // carried over from the replaced file.
  chmod(dir.file("song.mid").c_str(), 0640);
  ProgramResult r = rcp2smf({"SONG.RCP"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.names(), (Names{"SONG.RCP", "song.mid"}));
  EXPECT_EQ(notes_in(dir.file("song.mid")), (Names{"0 60", "48 62"}));
  struct stat info;
  ASSERT_EQ(stat(dir.file("song.mid").c_str(), &info), 0);
  // The mask drops the file type, which st_mode holds as well.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(Cli, OutputNamedOrToStandardOutput) {
  ScratchDirectory dir;
  std::string song = rcp_file(small_song(60));
  slg_testing::write_file(dir.file("a.rcp"), song);
  ProgramResult named = rcp2smf({"-o", "out.smf", "a.rcp"}, dir);
  EXPECT_EQ(named.status, 0) << named.err;
  ProgramResult to_stdout = rcp2smf({"a.rcp", "-o", "-"}, dir);
  EXPECT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out, slg_testing::read_file(dir.file("out.smf")));
  // The song arrives on standard input here. With no -o given, the SMF then goes to standard
  // output.
  ProgramResult piped = rcp2smf({"-"}, dir, song);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, to_stdout.out);
  // No a.mid stands here: the runs that wrote to standard output left no file beside the song.
  EXPECT_EQ(dir.names(), (Names{"a.rcp", "out.smf"}));
  // A.RCP does not exist by that spelling, but names are matched without regard to case, so it
  // means the input, and the run is refused before the song is lost.
  ProgramResult itself = rcp2smf({"a.rcp", "-o", "A.RCP"}, dir);
  EXPECT_EQ(itself.status, 1);
  EXPECT_EQ(itself.err, "rcp2smf: a.rcp: would replace the input itself\n");
}

// All the files go into one run, to show that a refused one neither stops those after it nor hides
// its failure: GOOD.RCP is converted and the status is still 1.
TEST(Cli, BadInputIsNamedAndLeavesNothingBehind) {
  ScratchDirectory dir;
  SongPlan stray;
  TrackPlan t;
  // The message counts records from 1, so this third event is its record 3.
  t.events = {note(60, 48, 40, 100), measure_end(), rcp_same_measure(40)};
  stray.tracks = {t};
  SongPlan bomb;
  TrackPlan b;
  // Six loops, one inside the other, of 255 rounds each: three of them already make 255 * 255 *
  // 255 = 16581375 rounds, beyond the limit of 4194304.
  for (int i = 0; i < 6; ++i) b.events.push_back(loop_start());
  b.events.push_back(note(60, 0, 1, 100));  // no length: no loop is long, all grow
  for (int i = 0; i < 6; ++i) b.events.push_back(loop_end(255));
  bomb.tracks = {b};
  // Loops of gradual tempo changes, each a ramp of 96 steps before the next: a few kilobytes
  // whose tempo metas alone would outgrow the limit of events twice over.
  SongPlan ramps;
  TrackPlan ramp;
  // 200 loops of 255 rounds with two changes of 96 steps each make 200 * 255 * 2 * 96 = 9792000
  // tempo metas. The events of the track itself stay far below the limit, so this song reaches the
  // second check, which has a message of its own.
  for (int i = 0; i < 200; ++i) {
    ramp.events.push_back(loop_start());
    ramp.events.push_back(command(0xE7, 192, 255, 1));
    ramp.events.push_back(command(0xE7, 192, 1, 1));
    ramp.events.push_back(measure_end());
    ramp.events.push_back(loop_end(255));
  }
  ramps.tracks = {ramp};
  std::string whole = rcp_file(small_song(60));
  // The rows stand in the order of the arguments below, since the messages are compared as one
  // text. CUT.RCP ends 50 bytes into a track that claims 60.
  const std::vector<converter_testing::RefusedFile> cases = {
      {"NOTSONG.RCP", "MThd\0\0\0\6", "not a file of the RCP family (RCP, R36, G36, G18 or MCP)"},
      {"CUT.RCP", whole.substr(0, 0x586 + 50),
       "track 1 (at 0x586): its length (60 bytes) leads out of the file and no end mark follows; "
       "the file is cut short or broken"},
      {"STRAY.RCP", rcp_file(stray), "track 1: the same-measure record 3 points outside the track"},
      {"BOMB.RCP", rcp_file(bomb),
       "track 1: its loops and same measures would play without end (more than 4194304 "
       "events); a loop bomb?"},
      {"RAMPS.RCP", rcp_file(ramps),
       "its tracks and the steps of its gradual tempo changes would make more than 4194304 "
       "events; a loop bomb?"},
  };
  Names before = converter_testing::write_refused(dir, cases);
  // An SMF already there stays as it was when its song cannot be converted.
  slg_testing::write_file(dir.file("CUT.MID"), "old");
  before.push_back("CUT.MID");
  slg_testing::write_file(dir.file("GOOD.RCP"), whole);
  std::vector<std::string> args = {"NOTSONG.RCP", "CUT.RCP",   "GOOD.RCP",   "STRAY.RCP",
                                   "BOMB.RCP",    "RAMPS.RCP", "MISSING.RCP"};
  ProgramResult r = rcp2smf(args, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, converter_testing::refusals_said("rcp2smf", cases) +
                       "rcp2smf: MISSING.RCP: No such file or directory\n");
  before.push_back("GOOD.MID");
  before.push_back("GOOD.RCP");
  // dir.names() is sorted, so the expected names must be too.
  std::sort(before.begin(), before.end());
  EXPECT_EQ(dir.names(), before);
  EXPECT_EQ(slg_testing::read_file(dir.file("CUT.MID")), "old");
}

TEST(Cli, AnMCPFileOfTwoZeroBytesIsTakenOnlyByItsName) {
  ScratchDirectory dir;
  McpPlan plan;
  plan.tracks[1] = {note(60, 48, 40, 100)};
  std::string song = mcp_file(plan);
  // Both files get the same bytes, so only the extension can explain why one is converted and the
  // other refused.
  song[0] = song[1] = '\0';
  slg_testing::write_file(dir.file("OLD.MCP"), song);
  slg_testing::write_file(dir.file("OLD.RCP"), song);
  ProgramResult r = rcp2smf({"OLD.MCP", "OLD.RCP"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "rcp2smf: OLD.RCP: not a file of the RCP family (RCP, R36, G36, G18 or MCP)\n");
  EXPECT_EQ(notes_in(dir.file("OLD.MID")), (Names{"0 60"}));
}

// The song names SC55.GSD while the file is sc55.gsd, so the search must ignore case. MT32.CM6 is
// missing on purpose: that costs a warning, not the conversion, and the status stays 0.
TEST(Cli, ControlFilesAreLookedForBesideTheSong) {
  ScratchDirectory dir;
  SongPlan song = small_song(60);
  song.gsd = "SC55.GSD";
  song.cm6 = "MT32.CM6";
  mkdir(dir.file("songs").c_str(), 0755);
  slg_testing::write_file(dir.file("songs/A.RCP"), rcp_file(song));
  slg_testing::write_file(dir.file("songs/sc55.gsd"), blank_gsd());
  // Reached through a link, as quon-merge links the files it is given: beside the song itself.
  ASSERT_EQ(symlink("songs/A.RCP", dir.file("LINK.RCP").c_str()), 0);
  for (const char* given : {"songs/A.RCP", "LINK.RCP"}) {
    ProgramResult r = rcp2smf({given}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "rcp2smf: " + std::string(given) +
                         ": warning: the control file MT32.CM6 that the song names is not beside "
                         "it; the song is converted without it\n");
    // The GS settings in a setup measure of their own, a GS reset first; the song after it.
    const std::string smf = dir.file(given == std::string("LINK.RCP") ? "LINK.MID" : "songs/A.MID");
    // The setup measure takes 192 ticks, four quarters of 48, and moves the notes from 0 and 48 to
    // 192 and 240.
    EXPECT_EQ(notes_in(smf), (Names{"192 60", "240 62"}));
    EXPECT_EQ(exclusives_in(smf).size(), 173u);
    // After the tick comes the count of the bytes that follow, 10. The 65 before the closing 247
    // is the checksum: 64 + 0 + 127 + 0 + 65 = 256, a multiple of 128.
    EXPECT_EQ(exclusives_in(smf)[0], "0 10, 65, 16, 66, 18, 64, 0, 127, 0, 65, 247");
  }
  // LINK.MID is left from the loop above and is replaced. Without the control files there is no
  // setup measure, so the notes are back at 0 and 48, and no warning is given.
  ProgramResult quiet = rcp2smf({"--no-control-files", "LINK.RCP"}, dir);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(notes_in(dir.file("LINK.MID")), (Names{"0 60", "48 62"}));
  EXPECT_TRUE(exclusives_in(dir.file("LINK.MID")).empty());
}

TEST(Cli, TheCommandLine) {
  ScratchDirectory dir;
  ProgramResult help = rcp2smf({"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 matches only at the start, so this tests how the text begins.
  EXPECT_EQ(help.out.rfind("usage: rcp2smf [options] FILE...\n", 0), 0u);
  ProgramResult version = rcp2smf({"--version"}, dir);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("rcp2smf ", 0), 0u);
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{}, "rcp2smf: no file given"},
      {{"--fast", "a.rcp"}, "rcp2smf: unknown option --fast"},
      {{"-o", "x.mid", "a.rcp", "b.rcp"},
       "rcp2smf: -o names the output of one file, and 2 are given"},
      {{"a.rcp", "-o"}, "rcp2smf: -o needs a file name"},
  };
  // A faulty command line gives status 2 and the usage text after the message, while a file that
  // cannot be converted gives 1. None of the files named in these rows exists: the command line is
  // judged first.
  for (const Case& c : cases) {
    ProgramResult r = rcp2smf(c.args, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
    EXPECT_NE(r.err.find("usage: rcp2smf"), std::string::npos);
  }
  mkdir(dir.file("folder.rcp").c_str(), 0755);
  ProgramResult folder = rcp2smf({"folder.rcp"}, dir);
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err, "rcp2smf: folder.rcp: is a directory\n");
}

// Each run writes GAME.MID anew, so its notes have to be read before the next run. An end mark of
// 0 makes the loop endless; it is played twice unless --loops says otherwise, and the note after
// it then follows at 2 * 192 = 384.
TEST(Cli, LoopsWithoutEndPlayAsAskedAndMayFadeOut) {
  ScratchDirectory dir;
  SongPlan song;
  TrackPlan t;
  t.events = {loop_start(), note(60, 192, 192, 100), measure_end(),
              loop_end(0),  note(64, 48, 40, 100),   measure_end()};
  song.tracks = {t};
  slg_testing::write_file(dir.file("GAME.RCP"), rcp_file(song));
  ProgramResult plain = rcp2smf({"GAME.RCP"}, dir);
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(notes_in(dir.file("GAME.MID")), (Names{"0 60", "192 60", "384 64"}));
  ProgramResult three = rcp2smf({"--loops=3", "GAME.RCP"}, dir);
  EXPECT_EQ(three.status, 0) << three.err;
  EXPECT_EQ(notes_in(dir.file("GAME.MID")), (Names{"0 60", "192 60", "384 60", "576 64"}));
  ProgramResult faded = rcp2smf({"--loops", "3", "--fade", "1", "GAME.RCP"}, dir);
  EXPECT_EQ(faded.status, 0) << faded.err;
  EXPECT_EQ(faded.err, "");
  // With a fade the song ends with the loop, at 3 * 192 = 576, and the note 64 behind it is left
  // out.
  EXPECT_EQ(notes_in(dir.file("GAME.MID")), (Names{"0 60", "192 60", "384 60"}));
  // The expression falls over the last bar and is set back at the end.
  auto expression = converter_testing::midicsv_records(dir.file("GAME.MID"), {"Control_c"});
  ASSERT_EQ(expression.size(), 17u);
  EXPECT_EQ(expression.front(), "384 Control_c, 0, 11, 127");
  EXPECT_EQ(expression[16], "576 Control_c, 0, 11, 127");
  for (const char* bad : {"--loops=0", "--loops=100", "--fade=x"}) {
    ProgramResult r = rcp2smf({bad, "GAME.RCP"}, dir);
    EXPECT_EQ(r.status, 2) << bad;
  }
}

}  // namespace
}  // namespace rcp_testing
