// quon-merge's options for medleys (seams, gaps, song ends, markers, format 0, the plan for
// scripts), driven as a user would; the merged SMFs are judged event by event by midicsv.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "quon_merge_test_support.h"

namespace quon {
namespace {

using namespace merge_test;

std::string hex_of(const std::string& bytes) {
  std::string hex;
  char digits[3];
  for (unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", c);
    hex += digits;
  }
  return hex;
}

class Medley : public QuonMerge {
 protected:
  // Three songs that hold what the options look at: a meter of their own, a pedal and a note left
  // down, a bend left bent, a late end of track, a format 0 file, timebases rescaled by 5 and 1.25.
  void write_three_songs() {
    write("waltz.mid", smf(1, 480,
                           {{text_event(0, 3, "Waltz"), meter(0, 3, 2), tempo(0, 600000)},
                            {program(0, 1, 0), control(0, 1, 64, 127), note_on(0, 1, 60),
                             note_off(480, 1, 60), note_on(480, 1, 64), note_off(960, 1, 64),
                             note_on(960, 1, 67), bend(1000, 1, 2048)}},
                           7300));
    write("zero.mid", smf(0, 96,
                          {{meter(0, 4, 2), tempo(0, 500000), note_on(0, 1, 48), note_on(0, 2, 50),
                            note_on(0, 10, 36), note_off(24, 10, 36), bend(48, 2, -4000),
                            note_off(96, 1, 48), note_off(96, 2, 50)}},
                          768));
    write("odd.mid", smf(1, 384,
                         {{tempo(0, 666667)},
                          {note_on(0, 3, 70), note_off(100, 3, 70), control(100, 3, 1, 90)}},
                         500));
  }
};

TEST_F(Medley, WithoutOptionsTheMergeWritesTheBytesItAlwaysWrote) {
  // The merged SMF and text of these songs as quon-merge wrote them before it had the options.
  const std::string smf_hex =
      "4D546864000000060001000301E04D54726B0000003E00FF030557616C747A00FF58040302180800FF510309"
      "27C0C340FF58040402180800FF510307A1200090306483608030409A20FF51030A2C2B8471FF2F004D54726B"
      "0000004200C00000B0407F00903C648360803C400090406483608040400090436428E00050BB589132648170"
      "E1602081708132409A209246647D82464000B2015A8374FF2F004D54726B0000000DC3409924647889244000"
      "FF2F00";
  const std::vector<std::string> text_lines = {"%MIDIFILE ARRANGE FORM",
                                               "@MThd",
                                               "@FORMAT 1",
                                               "@TIMEBASE 480",
                                               "@END",
                                               "@MTrk 1",
                                               "1|1|000 @NAME \"Waltz\"",
                                               "1|1|000 @BEAT 3/4",
                                               "1|1|000 @TEMPO 100",
                                               "6|1|100 @EOT",
                                               "7|1|000 @CH 1",
                                               "7|1|000 @BEAT 4/4",
                                               "7|1|000 @TEMPO 120",
                                               "7|1|000 01:NOTE C3   100   1|000 OFF 64",
                                               "8|5|000 @EOT",
                                               "9|1|000 @BEAT 4/4 default",
                                               "9|1|000 @TEMPO 90",
                                               "9|2|145 @EOT",
                                               "@END",
                                               "",
                                               "@MTrk 2",
                                               "1|1|000 01:PROG 0",
                                               "1|1|000 01:CC 64 127",
                                               "1|1|000 01:NOTE C4   100   1|000 OFF 64",
                                               "1|2|000 01:NOTE E4   100   1|000 OFF 64",
                                               "1|3|000 01:ON G4 100",
                                               "1|3|040 01:BEND 2048",
                                               "6|1|100 @EOT",
                                               "7|1|000 @CH 2",
                                               "7|1|000 02:NOTE D3   100   1|000 OFF 64",
                                               "7|1|240 02:BEND -4000",
                                               "9|1|000 03:NOTE A#4  100   0|125 OFF 64",
                                               "9|1|125 03:CC 1 90",
                                               "9|2|145 @EOT",
                                               "@END",
                                               "",
                                               "@MTrk 10",
                                               "7|1|000 @CH 10",
                                               "7|1|000 10:NOTE C2   100   0|120 OFF 64",
                                               "@END",
                                               ""};
  std::string text;
  for (const std::string& line : text_lines) text += line + "\r\n";
  write_three_songs();
  Result result = run("waltz.mid zero.mid odd.mid --keep-text -o golden.mid");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(hex_of(read_file(path("golden.mid"))), smf_hex);
  EXPECT_EQ(read_file(path("golden.slg")), text);
}

}  // namespace
}  // namespace quon
