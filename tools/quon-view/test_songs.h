// Songs for the viewer's tests, written as SLG text (easy to read, exact to the tick) and compiled
// into SMFs with slgc's library.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "libs/slg/byte_stream.h"
#include "libs/slg/convert.h"

namespace quon {

// The SMF of an SLG text; the header block is added in front of `tracks`.
inline std::string smf_of(std::string_view tracks, int format = 1, int timebase = 480) {
  std::string text = "@MThd\n@FORMAT " + std::to_string(format) + "\n@TIMEBASE " +
                     std::to_string(timebase) + "\n@END\n" + std::string(tracks);
  slg::MemorySource in(text);
  slg::StringSink out;
  slg::Report report;
  EXPECT_TRUE(slg::slg_to_smf(in, out, &report)) << report.error;
  return out.data();
}

// The SLG text of an SMF, its texts in Shift-JIS.
inline std::string slg_of(std::string_view smf) {
  slg::MemorySource in(smf);
  slg::StringSink out;
  slg::Report report;
  EXPECT_TRUE(slg::smf_to_slg(in, out, &report)) << report.error;
  return out.data();
}

// The conductor of the test songs: 4/4 at 120 for two bars, then 3/4 at 90 for two more, 8
// seconds in all; `at_bar_3` are more lines at the change.
inline std::string conductor(std::string_view at_bar_3 = "") {
  return "@MTrk 1\n"
         "1|1|000 @BEAT 4/4\n"
         "1|1|000 @TEMPO 120\n"
         "3|1|000 @BEAT 3/4\n"
         "3|1|000 @TEMPO 90\n" +
         std::string(at_bar_3) +
         "5|1|000 @EOT\n"
         "@END\n";
}

// Two tracks, the conductor with a marker at bar 3; the second track has a Japanese name
// (Shift-JIS "ピアノ") and plays on channels 1 and 10.
inline std::string two_track_song() {
  return smf_of(conductor("3|1|000 @MARKER \"Song 2\"\n") +
                "@MTrk 2\n"
                "1|1|000 @NAME \"\x83\x73\x83\x41\x83\x6D\"\n"
                "1|1|000 01:NOTE C4 100 1|000\n"
                "1|1|000 01:NOTE E4 100 1|000\n"
                "1|2|000 01:NOTE G4 100 2|000\n"
                "2|1|000 01:NOTE C5 100 4|000\n"
                "3|1|000 10:NOTE C2 100 0|120\n"
                "3|2|000 10:NOTE C2 100 0|120\n"
                "3|3|000 10:NOTE D2 100 0|120\n"
                "4|1|000 01:NOTE A3 80 3|000\n"
                "5|1|000 @EOT\n"
                "@END\n");
}

}  // namespace quon
