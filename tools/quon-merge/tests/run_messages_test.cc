// What quon-merge tells, run as a user runs it: the plan finds what the merger would refuse and
// says it by the user's file and bar, as the merge does; names print on one line whatever they
// hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "quon_merge_test_support.h"
#include "tests/support/scratch_directory.h"

namespace quon {
namespace {

using namespace merge_test;
namespace fs = std::filesystem;

// An SLG text at timebase 480 (1920 ticks a bar) of `bars` bars: a tempo and a note every
// 100,000 bars, so that no gap is beyond what an SMF delta time spans; its notes last `length`
// (beats|ticks).
std::string long_text(int bars, const std::string& length = "1|000") {
  std::string conductor = "@MTrk 1\r\n   1|1|000 @BEAT 4/4\r\n";
  std::string notes = "@MTrk 2\r\n";
  for (int bar = 1; bar <= bars; bar += 100000) {
    conductor += "   " + std::to_string(bar) + "|1|000 @TEMPO 120\r\n";
    notes += "   " + std::to_string(bar) + "|1|000 01:NOTE C4 100   " + length + "\r\n";
  }
  const std::string end = "   " + std::to_string(bars) + "|1|000 @EOT\r\n@END\r\n";
  return "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n" + conductor + end + "\r\n" +
         notes + end;
}

TEST_F(QuonMerge, ThePlanFindsWhatTheMergerWouldRefuseAndBothNameTheFileAndBar) {
  // Bar 1,118,482 is the last that starts by tick 2,147,483,647.
  write("first half.slg", long_text(600000));
  write("second half.slg", long_text(600000));
  write("almost all.slg", long_text(1100000));
  write("long note.slg", long_text(2, "100000|000"));  // 100,000 beats
  struct Case {
    std::string files;
    std::string message;
  } cases[] = {
      {"'first half.slg' 'second half.slg'",
       "cannot be merged: second half.slg: bar 600000 (bar 1200000 of the merged file): position "
       "lies beyond tick 2147483647"},
      {"'almost all.slg' 'long note.slg'",
       "cannot be merged: long note.slg: bar 1 (bar 1100001 of the merged file): the note ends "
       "beyond tick 2147483647"},
      // Bars of silence between the songs move the second one on.
      {"--gap 3 'almost all.slg' 'long note.slg'",
       "cannot be merged: long note.slg: bar 1 (bar 1100004 of the merged file): the note ends "
       "beyond tick 2147483647"},
  };
  for (const Case& c : cases) {
    Result plan = run("--plan " + c.files);
    EXPECT_EQ(plan.status, 1) << c.files << ": " << plan.err;
    EXPECT_NE(plan.err.find(c.message), std::string::npos) << plan.err;
    EXPECT_EQ(plan.out.rfind("merged: format 1, timebase 480", 0), 0u) << plan.out;

    auto before = snapshot();
    Result merge = run(c.files);
    EXPECT_EQ(merge.status, 1) << c.files << ": " << merge.err;
    EXPECT_NE(merge.err.find(c.message + "; nothing was written"), std::string::npos) << merge.err;
    // Nothing of the run's own files: the merged text and the work names stay unsaid.
    for (const char* work_name : {"SMFmerge", "F001", "F002"}) {
      EXPECT_EQ(merge.err.find(work_name), std::string::npos) << merge.err;
    }
    EXPECT_EQ(snapshot(), before);
  }
  // Each of them alone is merged.
  EXPECT_EQ(run("'almost all.slg' --plan").status, 0);
  EXPECT_EQ(run("'long note.slg' --plan").status, 0);
}

class QuonMergeMessages : public QuonMerge {
 protected:
  // A quon.cfg whose compiler runs the shipped slgc as a program: what its messages say
  // reaches the user as well as what the built-in one says.
  void use_slgc_as_a_program() {
    const std::string tools = scratch.directory("tools");
    write("tools/quon.cfg", kMergeOnly);
    write("tools/slgc", "#!/bin/sh\nexec '" + home + "/slgc' \"$@\"\n");
    fs::permissions(tools + "/slgc", fs::perms::owner_all);
    home = tools;
  }
};

TEST_F(QuonMergeMessages, AnInputWithoutItsTextIsToldWhy) {
  write("good.mid", song(480, 60, 1920));
  std::string text = "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n";
  write("empty.mid", "");
  write("riff.mid", std::string("RIFF\x1a\0\0\0RMIDdata\x0e\0\0\0", 20) + song(480, 60, 1920));
  write("noise.mid", std::string("\x9c\x01\xff\0\x13\x37", 6));
  write("text.mid", text);
  write("big.mid", busy_song());
  struct Case {
    std::string file;
    std::string limit;  // a file-size limit, where the text does not fit (as on a full disk)
    std::string cause;
  } cases[] = {
      {"empty.mid", "", "it is not an SMF (it is empty)"},
      {"riff.mid", "", "it is not an SMF (it is a RIFF MIDI file (RMID)"},
      {"noise.mid", "", "it is not an SMF (it does not begin with \"MThd\")"},
      {"text.mid", "", "it is not an SMF (it is SLG text)"},
      {"big.mid", "ulimit -f 8 && ", "slgc: cannot write big.mid (its .SLG): File too large"},
  };
  for (bool as_a_program : {false, true}) {
    if (as_a_program) use_slgc_as_a_program();
    for (const Case& c : cases) {
      Result result = run("good.mid " + c.file, c.limit);
      EXPECT_EQ(result.status, 1) << c.file;
      // Merged in memory, SMFs make no text: what does not fit is the merged SMF.
      const std::string told =
          !as_a_program && !c.limit.empty()
              ? "quon-merge: cannot write SMFmerge.MID: File too large; nothing was written"
              : "quon-merge: " + c.file + ": no SLG text could be made of it: " + c.cause;
      EXPECT_NE(result.err.find(told), std::string::npos) << as_a_program << ": " << result.err;
      EXPECT_EQ(result.err.find("would replace the input itself"), std::string::npos) << result.err;
      EXPECT_EQ(result.err.find("is it a MIDI file?"), std::string::npos) << result.err;
    }
  }
}

TEST_F(QuonMergeMessages, EveryMessageShowsTheControlBytesOfTheUsersNamesEscaped) {
  write("good.mid", song(480, 60, 1920));
  write("noise\x1b[2J.mid", std::string("\x9c\x01\xff\0\x13\x37", 6));
  write("old\x1b[2J.mid", "a file of the user's");
  write("bad\x1b.rcp", "no song");  // the converter's message names it too
  struct Case {
    std::string arguments;
    std::string told;
  } cases[] = {
      {"good.mid 'noise\x1b[2J.mid'",
       "noise\\x1b[2J.mid: no SLG text could be made of it: it is not an SMF"},
      {"good.mid -o 'old\x1b[2J.mid'",
       "would replace old\\x1b[2J.mid; give --replace or --no-replace"},
      {"good.mid --no-replace -o 'old\x1b[2J.mid'", "old\\x1b[2J.mid: exists and is not replaced"},
      {"good.mid 'bad\x1b.rcp'", "quon-merge: bad\\x1b.rcp: "},
      {"'--\x1b[2J' good.mid", "unknown option --\\x1b[2J"},
      {"--gap '\x1b[2J' good.mid", "not \"\\x1b[2J\""},
  };
  for (bool as_a_program : {false, true}) {
    if (as_a_program) use_slgc_as_a_program();
    for (const Case& c : cases) {
      Result result = run(c.arguments);
      EXPECT_NE(result.status, 0) << c.arguments;
      EXPECT_EQ((result.out + result.err).find('\x1b'), std::string::npos) << result.err;
      EXPECT_NE(result.err.find(c.told), std::string::npos) << as_a_program << ": " << result.err;
    }
  }
}

TEST_F(QuonMerge, APlanLineHoldsItsNameWhateverTheNameHolds) {
  write("two\nlines.mid", song(480, 60, 1920));
  write("back\\slash.mid", song(480, 62, 1920));
  Result plan = run("--plan 'two\nlines.mid' 'back\\slash.mid'");
  ASSERT_EQ(plan.status, 0) << plan.err;
  EXPECT_EQ(std::count(plan.out.begin(), plan.out.end(), '\n'), 3) << plan.out;
  EXPECT_NE(plan.out.find("\n1 two\\nlines.mid: SMF, format 1"), std::string::npos) << plan.out;
  EXPECT_NE(plan.out.find("\n2 back\\\\slash.mid: SMF, format 1"), std::string::npos) << plan.out;
}

TEST_F(QuonMerge, WhatThePlanAndTheMergeQuoteOfATextShowsItsControlBytesEscaped) {
  // A tempo that the merger refuses, its bytes an escape sequence that would clear the terminal:
  // the plan prints the tempo in force where the next song starts, and both tell the refusal.
  write("clear.slg",
        "@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n@MTrk 1\r\n1|1|000 @BEAT 4/4\r\n"
        "1|1|000 @TEMPO 120\x1b[2J\r\n1|4|000 @EOT\r\n@END\r\n");
  write("next.slg",
        "@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n@MTrk 1\r\n"
        "1|1|000 @BEAT 4/4\r\n1|4|000 @EOT\r\n@END\r\n");
  for (const char* options : {"--plan ", ""}) {
    Result result = run(std::string(options) + "clear.slg next.slg");
    EXPECT_EQ(result.status, 1) << result.err;
    const std::string told = result.out + result.err;
    EXPECT_EQ(told.find('\x1b'), std::string::npos) << told;
    EXPECT_NE(result.err.find("tempo \"120\\x1b[2J\" is not beats per minute"), std::string::npos)
        << result.err;
  }
  EXPECT_NE(run("--plan clear.slg next.slg").out.find(" at 120\\x1b[2J, "), std::string::npos);
}

}  // namespace
}  // namespace quon
