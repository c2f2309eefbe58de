// --keep-going, run as a user runs it: a song that a step refuses (reading its file, converting
// it, the check of its text, the merger) is left out and named, and the rest are merged exactly as
// if it had not been given; without the option the first refusal ends the run.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "quon_merge_test_support.h"

namespace quon {
namespace {

using namespace merge_test;
namespace fs = std::filesystem;

// An SLG text at timebase 480 (1920 ticks a bar) of `bars` bars, with a tempo and a note every
// 100,000 bars, so that no gap is beyond what an SMF delta time spans.
std::string long_text(int bars) {
  std::string conductor = "@MTrk 1\r\n   1|1|000 @BEAT 4/4\r\n";
  std::string notes = "@MTrk 2\r\n";
  for (int bar = 1; bar <= bars; bar += 100000) {
    conductor += "   " + std::to_string(bar) + "|1|000 @TEMPO 120\r\n";
    notes += "   " + std::to_string(bar) + "|1|000 01:NOTE C4 100   1|000\r\n";
  }
  const std::string end = "   " + std::to_string(bars) + "|1|000 @EOT\r\n@END\r\n";
  return "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n" + conductor + end + "\r\n" +
         notes + end;
}

class QuonMergeKeepGoing : public QuonMerge {
 protected:
  void SetUp() override {
    write("a.mid", song(480, 60, 1920));
    write("b.mid", song(240, 62, 960));
    write("c.slg", long_text(3));
    write("fake.mid", "this is no MIDI file at all");
    write("notes.txt", "not music");
    write("headless.slg", "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@END\r\n");
    write("first half.slg", long_text(600000));
    write("second half.slg", long_text(600000));
    scratch.directory("folder");
  }

  // What the merge of `files` writes, made without --keep-going.
  std::string merged(const std::string& files) {
    Result result = run(files + " -o expected.mid --replace");
    EXPECT_EQ(result.status, 0) << files << ": " << result.err;
    std::string smf = read_file(path("expected.mid"));
    fs::remove(path("expected.mid"));
    return smf;
  }
};

TEST_F(QuonMergeKeepGoing, ARefusedSongIsLeftOutAndNamedAndTheRestAreMergedAsWithoutIt) {
  struct Case {
    std::string refused;  // the file, where the other files stand around it
    std::string told;     // what is said of it
  } cases[] = {
      {"missing.mid", "left out: missing.mid: No such file or directory"},
      {"folder", "left out: folder: is a directory"},
      {"notes.txt",
       "left out: notes.txt: not a file this merge takes (.TXT: no tool of quon.cfg "
       "that is on handles it)"},
      {"fake.mid",
       "left out: fake.mid: no SLG text could be made of it: it is not an SMF (it "
       "does not begin with \"MThd\")"},
      {"headless.slg", "left out: headless.slg: its SLG text has no timebase in its header"},
  };
  const std::string expected = merged("a.mid b.mid c.slg");
  for (const Case& c : cases) {
    for (const std::string& files :
         {c.refused + " a.mid b.mid c.slg", "a.mid " + c.refused + " b.mid c.slg",
          "a.mid b.mid c.slg " + c.refused}) {
      auto before = snapshot();
      Result result = run("--keep-going " + files + " -o out.mid");
      EXPECT_EQ(result.status, 3) << files << ": " << result.err;
      EXPECT_NE(result.err.find("quon-merge: " + c.told + "\n"), std::string::npos)
          << files << ": " << result.err;
      EXPECT_EQ(read_file(path("out.mid")), expected) << files;
      fs::remove(path("out.mid"));
      EXPECT_EQ(snapshot(), before) << files;

      // Without the option the refusal ends the run, saying the same, and nothing is written.
      Result alone = run(files + " -o out.mid");
      EXPECT_EQ(alone.status, 1) << files;
      EXPECT_NE(alone.err.find("quon-merge: " + c.told.substr(10) + "\n"), std::string::npos)
          << files << ": " << alone.err;
      EXPECT_EQ(snapshot(), before) << files;
    }
  }
}

TEST_F(QuonMergeKeepGoing, ASongTheMergerRefusesIsLeftOutWithItsBar) {
  // The second half's end lies past the last tick an SMF can hold once the first half is before
  // it; the songs after it would start there, so they stand before it.
  const std::string files = "a.mid 'first half.slg' c.slg 'second half.slg'";
  const std::string told =
      "quon-merge: left out: second half.slg: bar 600000 (bar 1200004 of the merged file): "
      "position lies beyond tick 2147483647\n";
  Result result = run("--keep-going " + files + " -o out.mid");
  ASSERT_EQ(result.status, 3) << result.err;
  EXPECT_NE(result.err.find(told), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("cannot be merged"), std::string::npos) << result.err;
  EXPECT_EQ(read_file(path("out.mid")), merged("a.mid 'first half.slg' c.slg"));

  // The plan says the same, and plans the rest by their places among the files given.
  Result plan = run("--keep-going --plan " + files);
  EXPECT_EQ(plan.status, 3) << plan.err;
  EXPECT_NE(plan.err.find(told), std::string::npos) << plan.err;
  EXPECT_EQ(plan.out.find("second half"), std::string::npos) << plan.out;
  EXPECT_NE(plan.out.find("\n3 c.slg: SLG text, format 1, timebase 480, starts at bar 600002 "),
            std::string::npos)
      << plan.out;
  Result json = run("--keep-going --plan=json " + files);
  EXPECT_EQ(json.status, 3) << json.err;
  EXPECT_NE(json.out.find("{\"position\": 3, \"name\": \"c.slg\""), std::string::npos) << json.out;
  EXPECT_EQ(json.out.find("second half"), std::string::npos) << json.out;
}

TEST_F(QuonMergeKeepGoing, ARunOfNothingButRefusedSongsWritesNothing) {
  auto before = snapshot();
  Result result = run("--keep-going missing.mid fake.mid headless.slg -o out.mid");
  EXPECT_EQ(result.status, 1) << result.err;
  for (const char* name : {"missing.mid", "fake.mid", "headless.slg"}) {
    EXPECT_NE(result.err.find(std::string("left out: ") + name), std::string::npos) << result.err;
  }
  EXPECT_NE(result.err.find("quon-merge: every file was left out; nothing was written\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace quon
