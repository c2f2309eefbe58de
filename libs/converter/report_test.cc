/*
 * Checks the messages word for word: lists of numbers, the line for converted and refused songs,
 * and the cut-short warning in both its forms.
 */
#include "libs/converter/report.h"

#include <gtest/gtest.h>

namespace converter {
namespace {

// The pair 3 and 4 is one short of a range, and 1, 4 to 7 and 9 mixes a range with single numbers.
TEST(Report, NumbersAreListedWithTheirRuns) {
  struct Case {
    std::vector<int> numbers;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{3}, "part 3"},
      {{3, 5}, "parts 3 and 5"},
      {{3, 4}, "parts 3 and 4"},
      {{7, 8, 9, 10}, "parts 7 to 10"},
      {{1, 4, 5, 6, 7, 9}, "parts 1, 4 to 7 and 9"},
      {{2, 4, 6}, "parts 2, 4 and 6"},
  };
  for (const Case& c : cases) EXPECT_EQ(numbered("part", "parts", c.numbers), c.text);
}

TEST(Report, OneLineSaysWhatTheConversionChangedOrLeftOut) {
  Report report;
  EXPECT_EQ(report_line(true, report), "nothing changed or left out");
  report.warn("part 3: 2 unknown records passed over");
  // No ends_after is given, so the first part cut, 9, is named as the place where the file ends.
  report.warn(cut_short_warning("part", "parts", {9, 10}, 10, 700));
  EXPECT_EQ(report_line(true, report),
            "part 3: 2 unknown records passed over; the file ends at byte 700, inside part 9 of "
            "10: parts 9 and 10 are left out");
  // The two warnings are still in the report, but the line of a refusal shows only its error.
  report.fail("part 2 (at 0x1F0): its notes lead out of the block");
  EXPECT_EQ(report_line(false, report),
            "not converted: part 2 (at 0x1F0): its notes lead out of the block");
  Report directory;
  directory.fail("is a directory");
  EXPECT_EQ(report_line(false, directory), "not converted: it is a directory");
  // A single part takes the singular and "is".
  EXPECT_EQ(cut_short_warning("part", "parts", {4}, 4, 9),
            "the file ends at byte 9, inside part 4 of 4: part 4 is left out");
  // Part 6 is whole, so it is named as the place but not listed among those left out.
  EXPECT_EQ(cut_short_warning("part", "parts", {7, 8, 9, 10}, 10, 700, 6),
            "the file ends at byte 700, after the records of part 6 of 10: parts 7 to 10 are left "
            "out");
  EXPECT_EQ(hex(0x1A2B), "0x1A2B");
}

}  // namespace
}  // namespace converter
