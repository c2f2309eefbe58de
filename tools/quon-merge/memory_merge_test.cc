#include "memory_merge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "libs/converter/converter_program.h"
#include "libs/mm2/mm2smf_row.h"
#include "libs/mm2/tests/demo_song.h"
#include "libs/mm2/tests/large_songs.h"
#include "libs/rcp/rcp2smf_row.h"
#include "libs/rcp/tests/demo_song.h"
#include "libs/rcp/tests/song_builder.h"
#include "libs/slg/tests/random_smf.h"
#include "libs/sng/sng2smf_row.h"
#include "libs/sng/tests/demo_song.h"
#include "libs/sng/tests/song_builder.h"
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

TEST(MemoryMerge, Format0SongsWithoutChannelEventsKeepTheirTrack) {
  // Tempo, meter and end, nothing on a channel: the merged file has them, both ways alike.
  ScratchDirectory scratch;
  const std::string dir = scratch.path();
  const std::string text = dir + "/still.slg";
  write(text,
        "%MIDIFILE\r\n@MThd\r\n@FORMAT 0\r\n@TIMEBASE 480\r\n@END\r\n@MTrk 1\r\n"
        "   1|1|000 @TEMPO 100\r\n   1|1|000 @BEAT 3/4\r\n   3|1|000 @EOT\r\n@END\r\n");
  const std::string smf = dir + "/still.mid";
  slg::Report report;
  ASSERT_TRUE(slg::convert_file(text, smf, slg::Direction::kToSmf, &report)) << report.error;
  const std::vector<MemorySong> songs = {{smf, kNames[0]}, {smf, kNames[1]}};
  Tally tally;
  for (const Medley& medley : every_medley()) {
    expect_the_same(songs, medley, dir + "/texts", "two still songs", tally);
    if (HasFatalFailure()) return;
    const both_paths::Outcome texts = both_paths::through_texts(songs, medley.options, dir + "/t");
    ASSERT_TRUE(texts.written) << medley.name;
    ASSERT_GE(texts.smf.size(), size_t{14});
    EXPECT_GE((uint8_t(texts.smf[10]) << 8) | uint8_t(texts.smf[11]), 1) << medley.name;
    EXPECT_NE(texts.smf.find("\xFF\x51\x03"), std::string::npos) << medley.name;  // the tempo
  }
  EXPECT_EQ(tally.declined, 0);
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

// An SMF of format 1 with `tracks` tracks after its conductor, each a few notes from its start:
// merged into one track, its tracks follow one another, each going back to the start.
std::string many_tracks(int tracks) {
  auto chunk = [](const std::string& events) {
    const auto n = static_cast<uint32_t>(events.size());
    return std::string("MTrk") + static_cast<char>(n >> 24) + static_cast<char>(n >> 16 & 0xFF) +
           static_cast<char>(n >> 8 & 0xFF) + static_cast<char>(n & 0xFF) + events;
  };
  const int count = tracks + 1;
  std::string smf = std::string("MThd\0\0\0\6\0\1", 10) + static_cast<char>(count >> 8) +
                    static_cast<char>(count & 0xFF) + std::string("\1\xE0", 2);
  smf += chunk(std::string("\0\xFF\x51\3\7\xA1\x20\0\xFF\x2F\0", 11));
  for (int t = 0; t < tracks; ++t) {
    const char on = static_cast<char>(0x90 | (t % 16));
    const char key = static_cast<char>(36 + t % 60);
    std::string events;
    events += std::string(1, static_cast<char>(t % 7)) + on + key + '\x40';
    events += std::string("\x60", 1) + on + static_cast<char>(key + 1) + '\x41';
    events += std::string("\x83\x00", 2) + key + '\0';
    events += std::string("\x10", 1) + static_cast<char>(key + 1) + '\0';
    events += std::string("\0\xFF\x2F\0", 4);
    smf += chunk(events);
  }
  return smf;
}

TEST(MemoryMerge, ASongOfMoreTracksThanRunsKeptMergesAlikeIntoOneTrack) {
  ScratchDirectory scratch;
  const std::string dir = scratch.path();
  std::vector<std::string> paths = {dir + "/many.mid", dir + "/other.mid"};
  write(paths[0], many_tracks(1100));
  write(paths[1], slg_testing::random_smf(11));
  const std::vector<MemorySong> songs = {{paths[0], kNames[0]}, {paths[1], kNames[1]}};
  Tally tally;
  for (const Medley& medley : every_medley()) {
    if (medley.options.layout != MergedLayout::kOneTrack) continue;
    expect_the_same(songs, medley, dir + "/texts", "1100 tracks", tally);
    expect_the_same({songs[1], songs[0]}, medley, dir + "/texts", "1100 tracks second", tally);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(tally.declined, 0);
}

// ---- Songs shaped like real ones: the demo's, and what the converters make of their builders'
// songs.

// The SMF a shipped converter makes of a song, as the program makes it with no option.
std::string converted(const converter::ConverterRow& row, const std::string& name,
                      const std::string& song) {
  converter::Report report;
  std::string smf;
  const bool done = row.convert({name, song}, converter::CommandLine{}, smf, report);
  EXPECT_TRUE(done) << name << ": " << report.error;
  return smf;
}

// The SMF slgc compiles an SLG text of the demo into.
std::string compiled_demo(const std::string& name) {
  std::ifstream in(std::string(QUON_SOURCE_DIR) + "/demo/" + name, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(text.empty()) << name;
  slg::MemorySource source(text);
  slg::StringSink sink;
  slg::Report report;
  EXPECT_TRUE(slg::slg_to_smf(source, sink, &report)) << name << ": " << report.error;
  return sink.take();
}

// Ballade's large song, its parts cut to their first records: a few kilobytes of 16 parts.
sng_testing::SongPlan small_ballade() {
  sng_testing::SongPlan song = sng_testing::large_song();
  for (sng_testing::PartPlan& part : song.parts) {
    if (part.notes.size() > 40) part.notes.resize(40);
    if (part.controls.size() > 12) part.controls.resize(12);
  }
  return song;
}

TEST(MemoryMerge, SongsShapedLikeRealOnesMergeAlikeWithEveryMedley) {
  // The demo's songs (its texts compiled by slgc, its songs of other formats converted), and the
  // converters' songs of their builders: loops, same measures, repeats, ties over bar lines,
  // rhythm parts, timebases 48 to 480, format 0 and 1.
  const std::map<std::string, std::string> corpus = {
      {"waltz.slg", compiled_demo("waltz.slg")},
      {"morning.slg", compiled_demo("morning.slg")},
      {"My Jig (final).slg", compiled_demo("My Jig (final).slg")},
      {"sakura.slg", compiled_demo("さくら.slg")},
      {"RONDO.RCP",
       converted(rcp::kRcp2smf, "RONDO.RCP", rcp_testing::rcp_file(rcp_testing::demo_song()))},
      {"KOHAKU.SNG",
       converted(sng::kSng2smf, "KOHAKU.SNG", sng_testing::sng_file(sng_testing::demo_song()))},
      {"MARCH.MMC",
       converted(mm2::kMm2smf, "MARCH.MMC", mm2_testing::mmc_file(mm2_testing::demo_song()))},
      {"large.RCP", converted(rcp::kRcp2smf, "large.RCP",
                              rcp_testing::rcp_file(rcp_testing::large_song(6, 1200)))},
      {"large.G36", converted(rcp::kRcp2smf, "large.G36",
                              rcp_testing::g36_file(rcp_testing::large_song(4, 600)))},
      {"parts.SNG", converted(sng::kSng2smf, "parts.SNG", sng_testing::sng_file(small_ballade()))},
      {"large.MMC", converted(mm2::kMm2smf, "large.MMC", mm2_testing::large_mmc(12000))},
      {"large.MM2", converted(mm2::kMm2smf, "large.MM2", mm2_testing::large_mm2(12000))},
      {"large.SEQ", converted(mm2::kMm2smf, "large.SEQ", mm2_testing::large_eseq(8000))},
  };
  if (HasFailure()) return;
  // Medleys of them, one after another in these orders, and songs alone.
  const std::vector<std::vector<std::string>> medleys = {
      {"RONDO.RCP", "KOHAKU.SNG", "MARCH.MMC"},
      {"waltz.slg", "morning.slg", "My Jig (final).slg", "sakura.slg"},
      {"KOHAKU.SNG", "waltz.slg", "RONDO.RCP", "sakura.slg"},
      {"large.RCP", "large.MMC", "parts.SNG"},
      {"large.MM2", "large.SEQ", "large.G36"},
      {"MARCH.MMC", "large.SEQ", "morning.slg", "KOHAKU.SNG"},
      {"KOHAKU.SNG"},
      {"large.SEQ"},
  };
  ScratchDirectory scratch;
  const std::string dir = scratch.path();
  Tally tally;
  for (const std::vector<std::string>& names : medleys) {
    std::vector<std::string> paths;
    paths.reserve(names.size());
    std::vector<MemorySong> songs;
    std::string what;
    for (const std::string& name : names) {
      paths.push_back(dir + "/" + std::to_string(paths.size()) + ".mid");
      write(paths.back(), corpus.at(name));
      songs.push_back({paths.back(), name});
      what += (what.empty() ? "" : " ") + name;
    }
    for (const Medley& medley : every_medley()) {
      expect_the_same(songs, medley, dir + "/texts", what, tally);
      if (HasFatalFailure()) return;
    }
  }
  // The merge in memory took nearly all of them itself.
  EXPECT_GT(tally.same, 10 * tally.declined) << tally.declined << " left to the texts";
}

}  // namespace
}  // namespace quon
