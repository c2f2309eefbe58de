// SMF -> SLG -> SMF through the slgc program, judged by an independent reader: Debian's midicsv.
#include <gtest/gtest.h>

#include "random_smf.h"
#include "test_support.h"

namespace slg_testing {
namespace {

// Runs one file both ways and compares what midicsv reads in the original and the result: the
// header, and every track record for record in file order.
void expect_round_trip(const std::string& file, const std::string& what) {
  ScratchDirectory dir;
  write_file(dir.file("song.mid"), file);
  ProgramResult to_text = run_slgc({"song.mid"}, dir);
  ASSERT_EQ(to_text.status, 0) << what << ": " << to_text.err;
  ProgramResult to_smf = run_slgc({"song.slg", "-o", "back.mid"}, dir);
  ASSERT_EQ(to_smf.status, 0) << what << ": " << to_smf.err;
  MidicsvView original, result;
  std::string error;
  ASSERT_TRUE(read_with_midicsv(dir.file("song.mid"), &original, &error)) << error;
  ASSERT_TRUE(read_with_midicsv(dir.file("back.mid"), &result, &error)) << error;
  EXPECT_EQ(result.header, original.header) << what;
  ASSERT_EQ(result.tracks.size(), original.tracks.size()) << what;
  for (const auto& [track, records] : original.tracks) {
    std::string difference = first_difference(records, result.tracks[track]);
    if (!difference.empty()) ADD_FAILURE() << what << ", track " << track << ": " << difference;
  }
}

bool have_midicsv() {
  return !find_program("midicsv").empty();
}

TEST(RoundTrip, RandomCorpusComesBackEventForEvent) {
  if (!have_midicsv()) GTEST_SKIP() << "midicsv is not installed (Debian package midicsv)";
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    expect_round_trip(random_smf(seed), "seed " + std::to_string(seed));
    if (HasFatalFailure()) return;
  }
}

TEST(RoundTrip, ExtremeTimebasesComeBackToo) {
  if (!have_midicsv()) GTEST_SKIP() << "midicsv is not installed (Debian package midicsv)";
  // From one tick a quarter note (where most meters have no whole beat) to the largest timebase.
  for (int timebase : {1, 2, 3, 7, 999, 1001, 4096, 32767}) {
    for (uint64_t seed = 1; seed <= 4; ++seed) {
      expect_round_trip(random_smf(seed * 1000 + timebase, -1, timebase),
                        "timebase " + std::to_string(timebase) + " seed " + std::to_string(seed));
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace slg_testing
