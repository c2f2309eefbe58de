/*
 * Runs the header check over seven selected inputs, one of them absent, and compares the whole
 * sequence of calls that the talk object recorded, then the totals and the reference. The order of
 * the selection fixes the positions that the later expectations use.
 */
#include "merge/format_check.h"

#include <gtest/gtest.h>

#include "merge/merge_test_fixture.h"

namespace quon {
namespace {

using Verdict = UserTalk::Verdict;

std::string verdict(Verdict v, int format_type, int timebase) {
  return "verdict " + std::to_string(static_cast<int>(v)) + " " + std::to_string(format_type) +
         " " + std::to_string(timebase);
}

TEST(FormatCheck, VerdictsAndTheReference) {
  MergeFixture f;
  f.text("A.SLG", {"@MThd", "@FORMAT 1", "@TIMEBASE 96", "@END"});
  f.text("B.SLG", {"@mthd", "@format 0", "@timebase   480", "@end"});
  f.text("C.SLG", {"@FORMAT 3", "@TIMEBASE 480"});
  f.text("D.SLG", {"@TIMEBASE 120", "@FORMAT 2"});  // reading stops at the timebase
  f.text("E.SLG", {"no header"});
  f.text("W.SLG", {"@FORMAT 1", "@TIMEBASE 15360"});  // widened: all its digits
  f.select({"A.SLG", "B.SLG", "MISSING.SLG", "C.SLG", "D.SLG", "E.SLG", "W.SLG"});
  RecordingTalk talk;
  MergeCheck check = check_formats(f.state, talk);
  EXPECT_EQ(talk.told, (std::vector<std::string>{
                           "check", "file A.SLG", verdict(Verdict::kRecorded, 1, 96), "file B.SLG",
                           verdict(Verdict::kRecorded, 0, 480), "gone MISSING.SLG", "file C.SLG",
                           verdict(Verdict::kUnknownFormat, 3, 480), "file D.SLG",
                           verdict(Verdict::kRecorded, 0, 120), "file E.SLG",
                           verdict(Verdict::kNoTimebase, 0, 0), "file W.SLG",
                           verdict(Verdict::kRecorded, 1, 15360)}));
  // MISSING.SLG is not counted; C.SLG and E.SLG are, though neither is recorded.
  EXPECT_EQ(check.found_count, 6);
  EXPECT_EQ(check.last_found, 7);
  // D.SLG's format 2 stands below its timebase and is not read, so the largest format is 1.
  EXPECT_EQ(check.reference.format_type, 1);
  EXPECT_EQ(check.reference.timebase, 15360);
  // Position 4 is C.SLG, whose unknown format left the entry's timebase at 0.
  EXPECT_FALSE(check.entries[4].recorded());
}

}  // namespace
}  // namespace quon
