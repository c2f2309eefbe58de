// quon-merge driven as a user would, with the real slgc as compiler and merger; the merged SMFs
// are judged by midicsv, which shares nothing with slgc or quon.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "quon_merge_test_support.h"
#include "tests/support/scratch_directory.h"

namespace quon {
namespace {

using namespace merge_test;
namespace fs = std::filesystem;

// Both songs are one bar of notes. What moves the second file is the first one's end-of-track
// event at tick 3940: a 4/4 bar at 480 is 1920 ticks, so 3940 lies in bar 3 and the next bar line
// is 5760.
TEST_F(QuonMerge, TheSecondFileFollowsFromTheFirstBarLineAfterTheFirstsEnd) {
  write("one.mid", song(480, 60, 1920 * 2 + 100));  // ends in bar 3
  write("Second Song.mid", song(480, 72, 1920));
  auto before = snapshot();
  Result result = run("one.mid 'Second Song.mid'");
  ASSERT_EQ(result.status, 0) << result.err;
  int division = 0;
  auto events = csv_of(path("SMFmerge.MID"), division);
  EXPECT_EQ(division, 480);
  const long start = 1920 * 3;  // bar 4
  auto channels = by_channel(events);
  // by_channel drops the channel number and keeps file order, so the order of events that share a
  // tick is checked too, here the note-off of 60 before the note-on of 62 at tick 480.
  std::vector<std::string> expected = {"0 Control_c, 7, 100",    "0 Control_c, 10, 64",
                                       "0 Note_on_c, 60, 100",   "480 Note_off_c, 60, 64",
                                       "480 Note_on_c, 62, 100", "960 Note_off_c, 62, 64"};
  // The loop runs over a copy because push_back into the vector being walked would invalidate its
  // iterators. stol stops at the space, so "480 Note_off_c, 60, 64" gives 480 and is appended as
  // "6240 Note_off_c, 60, 64".
  for (const std::string& e : std::vector<std::string>(expected)) {
    long time = std::stol(e);
    expected.push_back(std::to_string(time + start) + e.substr(e.find(' ')));
  }
  for (size_t i = 6; i < 12; ++i) {  // file 2's keys are an octave up
    std::string& e = expected[i];
    // The comma in the search keeps it off the tick: "5760 Note_on_c" holds "60" but not "60,".
    // Controller lines match neither key and stay as they are. Keys 60 and 62 become 72 and 74,
    // still two characters wide.
    size_t key = e.find("60,");
    if (key == std::string::npos) key = e.find("62,");
    if (key != std::string::npos) e.replace(key, 2, std::to_string(std::stoi(e.substr(key)) + 12));
  }
  EXPECT_EQ(channels[1], expected);
  // The user's files are as they were; only the merged SMF is new.
  auto after = snapshot();
  // run_command and csv_of remove their own helper files, so once the merged SMF is taken out the
  // two snapshots must agree in names and contents.
  after.erase("SMFmerge.MID");
  EXPECT_EQ(after, before);
}

TEST_F(QuonMerge, FilesOfDifferentTimebasesAreRescaledToTheLargest) {
  // 384 ticks at 96 are four quarters. The end falls exactly on a bar line, so the next file must
  // start there with no empty bar between. Rescaling to 480 multiplies the small file's ticks by
  // 5.
  write("small.mid", song(96, 60, 384));  // exactly one bar
  write("large.mid", song(480, 72, 1920));
  Result result = run("small.mid large.mid");
  ASSERT_EQ(result.status, 0) << result.err;
  int division = 0;
  auto channels = by_channel(csv_of(path("SMFmerge.MID"), division));
  EXPECT_EQ(division, 480);
  // Each song has six channel events: two controllers, then two notes on and off. Indices 0 to 5
  // are the small file and 6 to 11 the large one. The count is asserted because the lines below
  // index the vector without a check.
  ASSERT_EQ(channels[1].size(), 12u);
  EXPECT_EQ(channels[1][3], "480 Note_off_c, 60, 64");   // tick 96 of the small file
  EXPECT_EQ(channels[1][8], "1920 Note_on_c, 72, 100");  // the large file from bar 2
  EXPECT_EQ(channels[1][11], "2880 Note_off_c, 74, 64");
}

TEST_F(QuonMerge, AFormat0FileIsSplitByChannelAndMergedWithAFormat1File) {
  Track single = {meter(0, 4, 2),       tempo(0, 500000),    note_on(0, 1, 60),
                  note_on(0, 2, 48),    note_on(0, 10, 36),  note_off(240, 10, 36),
                  note_off(480, 1, 60), note_off(480, 2, 48)};
  write("zero.mid", smf(0, 480, {single}, 1920));
  write("one.mid", song(480, 72, 1920));
  Result result = run("zero.mid one.mid");
  ASSERT_EQ(result.status, 0) << result.err;
  int division = 0;
  auto events = csv_of(path("SMFmerge.MID"), division);
  auto channels = by_channel(events);
  EXPECT_EQ(channels[2],
            (std::vector<std::string>{"0 Note_on_c, 48, 100", "480 Note_off_c, 48, 64"}));
  EXPECT_EQ(channels[10],
            (std::vector<std::string>{"0 Note_on_c, 36, 100", "240 Note_off_c, 36, 64"}));
  // Two events of zero.mid and six of one.mid share channel 1, so index 2 is the first event of
  // the second file, which starts one bar in.
  ASSERT_EQ(channels[1].size(), 8u);
  EXPECT_EQ(channels[1][2], "1920 Control_c, 7, 100");
  // Channel 10 has a track of its own, apart from channels 1 and 2.
  std::map<int, int> track_of;
  // midicsv counts channels from 0, hence the + 1. A later note-on overwrites an earlier one, so
  // the map ends with the track of each channel's last note.
  for (const CsvEvent& e : events) {
    if (e.type == "Note_on_c") track_of[std::stoi(e.values) + 1] = e.track;
  }
  EXPECT_NE(track_of[10], track_of[1]);
  EXPECT_NE(track_of[10], track_of[2]);
}

TEST_F(QuonMerge, AllSixteenChannelsOfAFormat0FileComeThrough) {
  Track single = {tempo(0, 500000)};
  // Channel n sounds key 40 + n from tick 10n to tick 400 + n, so a channel that is lost, swapped
  // or joined with another shows at once. Channel 10, for one, must give key 50 from tick 100 to
  // 410.
  for (int channel = 1; channel <= 16; ++channel) {
    single.push_back(note_on(static_cast<uint32_t>(channel * 10), channel, 40 + channel));
  }
  for (int channel = 1; channel <= 16; ++channel) {
    single.push_back(note_off(static_cast<uint32_t>(400 + channel), channel, 40 + channel));
  }
  write("all.mid", smf(0, 480, {single}, 1920));
  write("one.mid", song(480, 72, 1920));
  Result result = run("all.mid one.mid");
  ASSERT_EQ(result.status, 0) << result.err;
  int division = 0;
  auto channels = by_channel(csv_of(path("SMFmerge.MID"), division));
  // Channel 1 is left out because the notes of one.mid are on it as well.
  for (int channel = 2; channel <= 16; ++channel) {
    EXPECT_EQ(channels[channel],
              (std::vector<std::string>{std::to_string(channel * 10) + " Note_on_c, " +
                                            std::to_string(40 + channel) + ", 100",
                                        std::to_string(400 + channel) + " Note_off_c, " +
                                            std::to_string(40 + channel) + ", 64"}))
        << "channel " << channel;
  }
}

TEST_F(QuonMerge, EachPartKeepsItsMeterAndTempo) {
  // 3/4 at 100 for two bars, then 4/4 at 120 for one, then a file at 90 without a meter.
  write(
      "waltz.mid",
      smf(1, 480, {{meter(0, 3, 2), tempo(0, 600000)}, {note_on(0, 1, 60), note_off(2000, 1, 60)}},
          2880));
  write("march.mid", song(480, 72, 1920));
  write("slow.mid",
        smf(1, 480, {{tempo(0, 666667)}, {note_on(0, 1, 50), note_off(480, 1, 50)}}, 1920));
  // The plan's numbers follow from bar lengths: a 3/4 bar at 480 is 1440 ticks, so two bars put
  // the march at 2880, and its one 4/4 bar puts the last file at 4800. Tempos are 60,000,000
  // divided by the microseconds per quarter: 600000 gives 100, and 666667 gives 90 after rounding.
  Result plan = run("--plan waltz.mid march.mid slow.mid");
  ASSERT_EQ(plan.status, 0) << plan.err;
  EXPECT_NE(
      plan.out.find(
          "1 waltz.mid: SMF, format 1, timebase 480, starts at bar 1 tick 0, 3/4 at 100, 2 bars"),
      std::string::npos)
      << plan.out;
  EXPECT_NE(plan.out.find("2 march.mid: SMF, format 1, timebase 480, starts at bar 3 tick 2880, "
                          "4/4 at 120, 1 bars"),
            std::string::npos)
      << plan.out;
  EXPECT_NE(
      plan.out.find(
          "3 slow.mid: SMF, format 1, timebase 480, starts at bar 4 tick 4800, 4/4 at 90, 1 bars"),
      std::string::npos)
      << plan.out;
  EXPECT_FALSE(fs::exists(path("SMFmerge.MID")));  // the plan changes nothing

  Result result = run("waltz.mid march.mid slow.mid");
  ASSERT_EQ(result.status, 0) << result.err;
  int division = 0;
  auto events = csv_of(path("SMFmerge.MID"), division);
  // Only two meters are expected though there are three files: slow.mid brings none and goes on in
  // the march's 4/4. It does bring a tempo, so the tempo list has three entries.
  EXPECT_EQ(of_type(events, "Time_signature"),
            (std::vector<std::string>{"0: 3, 2, 24, 8", "2880: 4, 2, 24, 8"}));
  EXPECT_EQ(of_type(events, "Tempo"),
            (std::vector<std::string>{"0: 600000", "2880: 500000", "4800: 666667"}));
}

TEST_F(QuonMerge, OneFileAloneGoesStraightToTheMerger) {
  std::string original = song(480, 60, 1920);
  write("only.mid", original);
  Result result = run("only.mid -o result.mid");
  ASSERT_EQ(result.status, 0) << result.err;
  int a = 0, b = 0;
  // The files are compared as events (track, time, type and values), not as bytes, so the merger
  // may encode the same music differently. csv_of leaves out the header and the rows that start
  // and end tracks.
  EXPECT_EQ(csv_of(path("result.mid"), a), csv_of(path("only.mid"), b));
  EXPECT_EQ(read_file(path("only.mid")), original);
}

TEST_F(QuonMerge, TheBuiltInSlgcWritesTheBytesOfTheProgram) {
  // The same quon.cfg with a compiler that only runs the shipped slgc as a program.
  const std::string tools = path("tools");
  fs::create_directories(tools);
  write("tools/quon.cfg", kMergeOnly);
  // The script takes the shipped slgc's path from `home` now, before `home` is pointed at the
  // tools directory further down. "$@" hands every argument on unchanged.
  write("tools/slgc", "#!/bin/sh\nexec '" + home + "/slgc' \"$@\"\n");
  fs::permissions(tools + "/slgc", fs::perms::owner_all);
  // The inputs differ in format, meter, timebase (96, 480, 120) and in ending off a bar line, so
  // that splitting, rescaling and bar rounding all take part in the comparison.
  Track single = {meter(0, 3, 2), note_on(0, 1, 60), note_on(0, 10, 36), note_off(100, 10, 36),
                  note_off(480, 1, 60)};
  write("zero.mid", smf(0, 96, {single}, 400));
  write("one.mid", song(480, 72, 1920));
  write("two.mid", song(120, 50, 500));
  const std::string files = "zero.mid one.mid two.mid --keep-text";
  Result built_in = run(files + " -o built-in.mid");
  ASSERT_EQ(built_in.status, 0) << built_in.err;
  home = tools;
  Result program = run(files + " -o program.mid");
  ASSERT_EQ(program.status, 0) << program.err;
  EXPECT_EQ(read_file(path("built-in.mid")), read_file(path("program.mid")));
  EXPECT_EQ(read_file(path("built-in.SLG")), read_file(path("program.SLG")));
  EXPECT_EQ(built_in.err, program.err);
  // What the help says of it.
  EXPECT_NE(run("--help").out.find("through slgc's own library: the same code, so the same bytes"),
            std::string::npos);
}

TEST_F(QuonMerge, AConverterMayWriteItsSmfInAnyLetterCase) {
  // An RCP-group converter (here for .R36) that writes the SMF under a lower-case name.
  const std::string tools = path("tools");
  fs::create_directories(tools);
  write("tools/quon.cfg",
        std::string(kMergeOnly) + "@rcp\r\n[function] on\r\n[shell] " + tools + "/conv $c\r\n");
  // ${1%.*} cuts the extension and tr lowers the rest, so an argument OLD.R36 leaves old.mid. A
  // plain copy is enough because the test's .r36 file already holds an SMF.
  write("tools/conv",
        "#!/bin/sh\nbase=$(printf %s \"${1%.*}\" | tr A-Z a-z)\ncp \"$1\" \"$base.mid\"\n");
  fs::permissions(tools + "/conv", fs::perms::owner_all);
  // kMergeOnly looks for slgc under QUON_HOME, which becomes the tools directory below, so the
  // compiler has to be found there too.
  fs::create_symlink(home + "/slgc", tools + "/slgc");  // the shipped slgc, by another path
  write("old.r36", song(480, 60, 1920));                // what the converter turns into an SMF
  write("new.mid", song(480, 72, 1920));
  home = tools;
  Result result = run("old.r36 new.mid");
  ASSERT_EQ(result.status, 0) << result.err;
  int division = 0;
  auto channels = by_channel(csv_of(path("SMFmerge.MID"), division));
  ASSERT_EQ(channels[1].size(), 12u);
  EXPECT_EQ(channels[1][2], "0 Note_on_c, 60, 100");
  EXPECT_EQ(channels[1][8], "1920 Note_on_c, 72, 100");
}

TEST_F(QuonMerge, MoreFilesThanThreeDigitsCanNameAreMergedInOrder) {
  // Each file is one bar long: file k starts at bar k. Its key tells it apart.
  const int count = 1001;
  std::string names;
  for (int k = 1; k <= count; ++k) {
    const std::string name = "s" + std::to_string(k) + ".mid";
    // The remainder keeps the key within MIDI's 0 to 127: file 1001 gets key 105. Each file gives
    // two channel events, so the note-on of file k is at index 2(k - 1).
    write(name, smf(1, 480, {{}, {note_on(0, 1, k % 128), note_off(240, 1, k % 128)}}, 1920));
    names += " " + name;
  }
  Result result = run(names.substr(1));
  ASSERT_EQ(result.status, 0) << result.err;
  int division = 0;
  std::vector<std::string> notes = by_channel(csv_of(path("SMFmerge.MID"), division))[1];
  ASSERT_EQ(notes.size(), 2u * count);
  for (int k : {1, 2, 999, 1000, 1001}) {
    const long start = 1920L * (k - 1);
    EXPECT_EQ(notes[2 * (k - 1)],
              std::to_string(start) + " Note_on_c, " + std::to_string(k % 128) + ", 100")
        << k;
  }

  // A bad file past the three digits is named as the user gave it.
  write("fake.mid", "this is no MIDI file at all");
  // The earlier merge left SMFmerge.MID behind, so --replace keeps that file from being the reason
  // for the failure. The bad file is the 1002nd, and the message must not call it by a numbered
  // name.
  Result bad = run(names.substr(1) + " fake.mid --replace");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("fake.mid: no SLG text could be made"), std::string::npos) << bad.err;
  EXPECT_EQ(bad.err.find("F1002"), std::string::npos) << bad.err;
}

TEST_F(QuonMerge, AnExistingResultIsReplacedOnlyWhenTheUserSaidSo) {
  write("a.mid", song(480, 60, 1920));
  write("b.mid", song(480, 62, 1920));
  write("SMFmerge.MID", "mine");
  Result undecided = run("a.mid b.mid");
  EXPECT_NE(undecided.status, 0);
  EXPECT_NE(undecided.err.find("SMFmerge.MID"), std::string::npos) << undecided.err;
  EXPECT_EQ(read_file(path("SMFmerge.MID")), "mine");
  EXPECT_NE(run("a.mid b.mid --no-replace").status, 0);
  EXPECT_EQ(read_file(path("SMFmerge.MID")), "mine");
  Result replaced = run("a.mid b.mid --replace --keep-text");
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(read_file(path("SMFmerge.MID")).substr(0, 4), "MThd");
  EXPECT_EQ(read_file(path("SMFmerge.SLG")).substr(0, 22), "%MIDIFILE ARRANGE FORM");
}

TEST_F(QuonMerge, BadInputsGiveAClearMessageAndNoMergedFile) {
  write("good.mid", song(480, 60, 1920));
  write("notes.txt", "not music");
  write("fake.mid", "this is no MIDI file at all");
  std::string whole = song(480, 60, 1920);
  // The nine bytes cut are the end-of-track event with its delta (five bytes) and four of the last
  // note-off's five, so the track is shorter than its MTrk length says.
  write("cut.mid", whole.substr(0, whole.size() - 9));
  struct Case {
    std::string file;
    std::string message;
  } cases[] = {
      {"missing.mid", "missing.mid: No such file or directory"},
      {"notes.txt", "notes.txt: not a file this merge takes"},
      {"fake.mid", "fake.mid: no SLG text could be made"},
      {"cut.mid", "cut.mid: no SLG text could be made"},
  };
  // One snapshot serves all the cases, since no refused run may change the directory. The good
  // file comes first each time, so even a valid start must leave no merged SMF.
  auto before = snapshot();
  for (const Case& c : cases) {
    Result result = run("good.mid " + c.file);
    EXPECT_EQ(result.status, 1) << c.file;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.file << ": " << result.err;
    EXPECT_EQ(snapshot(), before) << c.file;
  }
}

TEST_F(QuonMerge, AnUnreadableFileIsNamed) {
  if (geteuid() != 0) {
    write("good.mid", song(480, 60, 1920));
    write("locked.mid", song(480, 60, 1920));
    chmod(path("locked.mid").c_str(), 0);
    Result result = run("good.mid locked.mid");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("locked.mid: Permission denied"), std::string::npos) << result.err;
    return;
  }
  // The superuser reads everything: the run is made as "nobody" in a directory of its own.
  fs::permissions(scratch.path(), fs::perms::all);
  write("good.mid", song(480, 60, 1920));
  write("locked.mid", song(480, 60, 1920));
  chmod(path("locked.mid").c_str(), 0);
  chmod(scratch.path().c_str(), 0777);
  Result result = run("good.mid locked.mid", "setpriv --reuid=65534 --regid=65534 --clear-groups ");
  // When setpriv is absent or may not change the user, its name shows up in the messages, and the
  // test is skipped rather than failed.
  if (result.err.find("setpriv") != std::string::npos) GTEST_SKIP() << result.err;
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("locked.mid: Permission denied"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(path("SMFmerge.MID")));
}

TEST_F(QuonMerge, AFullDiskLeavesNoHalfWrittenMergedFile) {
  // Files may grow to 8 blocks of 512 bytes: the merge's texts do not fit, as on a full disk.
  write("big.mid", busy_song());
  write("b.mid", song(480, 62, 1920));
  auto before = snapshot();
  // The limit and the trap hold only in the shell that run starts and in its children. An ignored
  // signal stays ignored across exec, so a write past 4096 bytes returns an error instead of
  // killing the process, and quon-merge can clean up and exit with 1.
  Result result = run("big.mid b.mid", "ulimit -f 8 && trap '' XFSZ && ");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(result.err.empty());
  EXPECT_EQ(snapshot(), before) << result.err;
}

TEST_F(QuonMerge, AStoppedRunLeavesNoWorkDirectoryAndChangesNothing) {
  // A compiler that says it has started and then takes its time, so that the stop comes while
  // tools run. The work directories go to a $TMPDIR of the test's own.
  const std::string tools = path("tools");
  const std::string started = path("started");
  fs::create_directories(tools);
  fs::create_directories(path("tmp"));
  write("tools/quon.cfg", kMergeOnly);
  write("tools/slgc",
        "#!/bin/sh\n: > '" + started + "'\nsleep 30\nexec '" + home + "/slgc' \"$@\"\n");
  fs::permissions(tools + "/slgc", fs::perms::owner_all);
  write("a.mid", song(480, 60, 1920));
  write("b.mid", song(480, 62, 1920));
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) {
    fs::remove(started);
    // The marker is removed before this snapshot and again before the one it is compared with,
    // because the script makes it in the same directory.
    auto before = snapshot();
    const pid_t child = start_quon_merge(tools, {"a.mid", "b.mid"}, path("tmp"));
    ASSERT_GT(child, 0);
    // The signal must wait for the marker: sent earlier, it could arrive before any tool runs and
    // miss the case under test.
    EXPECT_TRUE(appears("started")) << "the compiler never started";
    kill(child, signal_number);
    int status = 0;
    waitpid(child, &status, 0);
    // The run must end by the very signal it was sent, not by an exit code, so that whoever
    // started it can tell it was stopped.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << signal_number;
    // The snapshot lists a subdirectory by name only and does not look inside, so the emptiness of
    // tmp is checked by itself.
    EXPECT_TRUE(fs::is_empty(path("tmp"))) << signal_number;
    fs::remove(started);
    EXPECT_EQ(snapshot(), before) << signal_number;
  }
}

}  // namespace
}  // namespace quon
