// quon-merge --stack: songs side by side from bar 1, driven as a user would; midicsv judges the
// merged SMF, and the merge of texts (--keep-text) writes the same bytes as the merge in memory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quon_merge_test_support.h"

namespace quon {
namespace {

using namespace merge_test;

class Stack : public QuonMerge {
 protected:
  // A piano part in 3/4 at 100 a minute and a drum part in 4/4 at 140, each from its tick 0,
  // the drums at timebase 96 (rescaled by 5).
  void SetUp() override {
    write("piano.mid", smf(1, 480,
                           {{meter(0, 3, 2), tempo(0, 600000)},
                            {program(0, 1, 0), note_on(0, 1, 60), note_off(480, 1, 60),
                             note_on(720, 1, 64), note_off(1440, 1, 64)}},
                           2880));
    write("drums.mid",
          smf(1, 96,
              {{meter(0, 4, 2), tempo(0, 428571)},
               {note_on(0, 1, 36), note_off(48, 1, 36), note_on(96, 1, 38), note_off(144, 1, 38)}},
              384));
  }
  std::vector<std::string> merged(const std::string& options) {
    Result result = run("--replace " + options + " -o m.mid piano.mid drums.mid");
    EXPECT_EQ(result.status, 0) << result.err;
    Result text = run("--replace --keep-text " + options + " -o t.mid piano.mid drums.mid");
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(read_file(path("m.mid")), read_file(path("t.mid"))) << "the two ways differ";
    int division = 0;
    std::vector<std::string> lines;
    for (const CsvEvent& e : csv_of(path("m.mid"), division)) {
      lines.push_back(std::to_string(e.track) + " " + std::to_string(e.time) + e.type + "," +
                      e.values);
    }
    return lines;
  }
};

TEST_F(Stack, EverySongStartsAtBarOneInTheFirstSongsTempoAndMeter) {
  const std::vector<std::string> expected = {
      "1 0Time_signature, 3, 2, 24, 8",  // the piano's meter and tempo, not the drums'
      "1 0Tempo, 600000",
      "2 0Program_c, 0, 0",
      "2 0Note_on_c, 0, 60, 100",
      "2 0Note_on_c, 0, 36, 100",  // the drums from tick 0 too, their ticks rescaled
      "2 240Note_off_c, 0, 36, 64",
      "2 480Note_off_c, 0, 60, 64",
      "2 480Note_on_c, 0, 38, 100",
      "2 720Note_on_c, 0, 64, 100",
      "2 720Note_off_c, 0, 38, 64",
      "2 1440Note_off_c, 0, 64, 64",
  };
  EXPECT_EQ(merged("--stack"), expected);
}

TEST_F(Stack, WithChannelsEachSongTakesChannelsNoSongBeforeItUses) {
  std::vector<std::string> lines = merged("--stack=channels");
  // The drums go to channel 2 (midicsv counts from 0), the piano stays on 1.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "2 0Note_on_c, 1, 36, 100"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "2 0Note_on_c, 0, 60, 100"), lines.end());
  Result plan = run("--plan --stack=channels piano.mid drums.mid");
  EXPECT_EQ(plan.status, 0) << plan.err;
  EXPECT_NE(plan.out.find("2 drums.mid: SMF, format 1, timebase 96 (x5 to 480), starts at bar 1 "
                          "tick 0"),
            std::string::npos)
      << plan.out;
  EXPECT_NE(plan.out.find("  stacked on the first song from bar 1: 2 tempo and meter events of "
                          "its own left out\n  its channels move: 1 to 2\n"),
            std::string::npos)
      << plan.out;
  Result json = run("--plan=json --stack=channels piano.mid drums.mid");
  EXPECT_NE(json.out.find("\"stack\": \"channels\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"its channels move: 1 to 2\""), std::string::npos) << json.out;
}

TEST_F(Stack, WhereTheChannelsRunOutTheRunSaysWhichStay) {
  Track all;
  for (int channel = 1; channel <= 16; ++channel) all.push_back(note_on(0, channel, 60));
  write("full.mid", smf(1, 480, {{tempo(0, 500000)}, all}, 480));
  Result result = run("--replace --stack=channels -o m.mid full.mid drums.mid");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("quon-merge: drums.mid: no channel was left for its channel 1; it "
                            "stays on it"),
            std::string::npos)
      << result.err;
}

TEST_F(Stack, TakesNoOptionOfSongsOneAfterAnother) {
  for (const char* other : {"--gap 1", "--end exact", "--seams clean", "--markers", "--format 0"}) {
    Result result = run(std::string("--stack ") + other + " piano.mid drums.mid");
    EXPECT_EQ(result.status, 2) << other;
    EXPECT_NE(result.err.find("--stack puts every song at bar 1"), std::string::npos) << other;
  }
}

}  // namespace
}  // namespace quon
