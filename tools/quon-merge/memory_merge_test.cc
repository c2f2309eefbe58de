#include "memory_merge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "libs/slg/tests/random_smf.h"
#include "smf_length.h"
#include "tests/both_paths.h"
#include "tests/support/scratch_directory.h"

namespace quon {
namespace {

struct Medley {
  const char* name;
  MergeOptions options;
};

std::vector<Medley> every_medley() {
  std::vector<Medley> medleys;
  auto add = [&](const char* name, auto set) {
    MergeOptions options;
    set(options);
    medleys.push_back({name, options});
  };
  add("none", [](MergeOptions&) {});
  add("--end last-note", [](MergeOptions& o) { o.song_end = SongEnd::kLastNote; });
  add("--end exact", [](MergeOptions& o) { o.song_end = SongEnd::kExact; });
  add("--gap 2", [](MergeOptions& o) { o.gap_bars = 2; });
  add("--seams clean", [](MergeOptions& o) { o.seams = SeamStyle::kClean; });
  add("--markers", [](MergeOptions& o) { o.markers = true; });
  add("--format 0", [](MergeOptions& o) { o.layout = MergedLayout::kOneTrack; });
  add("--end exact --seams clean --markers --gap 1", [](MergeOptions& o) {
    o.song_end = SongEnd::kExact;
    o.seams = SeamStyle::kClean;
    o.markers = true;
    o.gap_bars = 1;
  });
  add("--end last-note --format 0 --markers", [](MergeOptions& o) {
    o.song_end = SongEnd::kLastNote;
    o.layout = MergedLayout::kOneTrack;
    o.markers = true;
  });
  add("--stack", [](MergeOptions& o) { o.stacking = SongStacking::kKeepChannels; });
  add("--stack=channels", [](MergeOptions& o) { o.stacking = SongStacking::kOwnChannels; });
  add("--end exact --format 0", [](MergeOptions& o) {
    o.song_end = SongEnd::kExact;
    o.layout = MergedLayout::kOneTrack;
  });
  return medleys;
}

// The names the songs are given, as the user gave them (a marker's title where a song has none).
const char* const kNames[] = {"dir/song 0.mid", "dir/song 1.mid", "dir/song 2.mid"};

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// How often each way came to a merged SMF.
struct Tally {
  int same = 0;
  int declined = 0;  // the merge in memory left it to the texts
};

// The two ways on the same songs: the merge in memory writes exactly what the texts give, and
// writes nothing where the texts refuse.
void expect_the_same(const std::vector<MemorySong>& songs, const Medley& medley,
                     const std::string& scratch, const std::string& what, Tally& tally) {
  const both_paths::Outcome texts = both_paths::through_texts(songs, medley.options, scratch);
  const both_paths::Outcome memory = both_paths::in_memory(songs, medley.options);
  if (!memory.written) {
    // Left to the texts: on these songs only what they refuse too, and then they tell why.
    EXPECT_FALSE(texts.written) << what << " with " << medley.name << ": left to the texts";
    ++tally.declined;
    return;
  }
  ASSERT_TRUE(texts.written) << what << " with " << medley.name << ": the texts refuse ("
                             << texts.refusal << ") what memory merges";
  ASSERT_EQ(texts.smf, memory.smf) << what << " with " << medley.name;
  // The length it tells is the one read back from the file.
  std::string bytes = texts.smf;
  std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
  int64_t bars = -1;
  ASSERT_TRUE(file != nullptr && smf_bars(file, bars));
  std::fclose(file);
  EXPECT_EQ(memory.bars, bars) << what << " with " << medley.name;
  ++tally.same;
}

TEST(MemoryMerge, WritesWhatTheMergeOfTextsWritesForEveryMedley) {
  ScratchDirectory scratch;
  const std::string dir = scratch.path();
  const std::vector<Medley> medleys = every_medley();
  Tally tally;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    // Two songs of any kind, then three, one of them of another timebase; and one alone.
    std::vector<MemorySong> songs;
    std::vector<std::string> paths(3);
    const int count = seed % 3 == 0 ? 1 : seed % 3 == 1 ? 2 : 3;
    for (int i = 0; i < count; ++i) {
      std::string& path = paths[static_cast<size_t>(i)];
      path = dir + "/song" + std::to_string(i) + ".mid";
      write(path, slg_testing::random_smf(seed * 7 + static_cast<uint64_t>(i)));
      songs.push_back({path, kNames[i]});
    }
    for (const Medley& medley : medleys) {
      expect_the_same(songs, medley, dir + "/texts", "seed " + std::to_string(seed), tally);
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(tally.same, 10 * tally.declined) << tally.declined << " refused";
}

TEST(MemoryMerge, TimebasesThatRescaleByAFractionMergeAlike) {
  ScratchDirectory scratch;
  const std::string dir = scratch.path();
  const int timebases[] = {96, 120, 384, 480, 360, 1000, 48, 1920};
  Tally tally;
  for (int a = 0; a < 8; ++a) {
    std::vector<MemorySong> songs;
    std::vector<std::string> paths(2);
    for (int i = 0; i < 2; ++i) {
      std::string& path = paths[static_cast<size_t>(i)];
      path = dir + "/tb" + std::to_string(i) + ".mid";
      write(path, slg_testing::random_smf(100 + static_cast<uint64_t>(a * 2 + i), 1,
                                          timebases[(a + i * 3) % 8]));
      songs.push_back({path, kNames[i]});
    }
    for (const Medley& medley : every_medley()) {
      expect_the_same(songs, medley, dir + "/texts", "timebases " + std::to_string(a), tally);
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(tally.same, 0);
}

}  // namespace
}  // namespace quon
