// SMF -> SLG -> SMF through the slgc program, judged by an independent reader: Debian's midicsv.
#include <gtest/gtest.h>

#include "libs/slg/tests/random_smf.h"
#include "libs/slg/tests/test_support.h"

namespace slg_testing {
namespace {

// Runs one file both ways (with `options` each way) and compares what midicsv reads in the original
// and the result: the header, and every track record for record in file order. The text is left
// in *text.
void expect_round_trip(const std::string& file, const std::string& what,
                       const std::vector<std::string>& options = {}, std::string* text = nullptr) {
  ScratchDirectory dir;
  write_file(dir.file("song.mid"), file);
  std::vector<std::string> to_text_args = options, to_smf_args = options;
  to_text_args.push_back("song.mid");
  to_smf_args.insert(to_smf_args.end(), {"song.slg", "-o", "back.mid"});
  ProgramResult to_text = run_slgc(to_text_args, dir);
  ASSERT_EQ(to_text.status, 0) << what << ": " << to_text.err;
  if (text != nullptr) *text = read_file(dir.file("song.slg"));
  ProgramResult to_smf = run_slgc(to_smf_args, dir);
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

TEST(RoundTrip, RandomCorpusComesBackThroughUtf8TextsToTheSameShiftJisBytes) {
  if (!have_midicsv()) GTEST_SKIP() << "midicsv is not installed (Debian package midicsv)";
  int names_in_utf8 = 0;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    std::string text;
    expect_round_trip(random_smf(seed), "seed " + std::to_string(seed), {"--encoding", "utf-8"},
                      &text);
    if (HasFatalFailure()) return;
    size_t bad = first_non_utf8(text);
    ASSERT_EQ(bad, std::string::npos)
        << "seed " << seed << ": not UTF-8 at byte " << bad << ": " << text.substr(bad, 40);
    for (const char* name : {"@NAME \"ピアノ", "@NAME \"主旋律", "@NAME \"ドラム"})
      names_in_utf8 += text.find(name) != std::string::npos;
  }
  EXPECT_GT(names_in_utf8, 20);  // the corpus does hold Japanese names, and they came out as such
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
