// The random corpus (libs/slg/tests/random_smf.h) merged by the merge itself, song after song,
// and compiled by slgc's library: no song is refused, each song's events come out in its own
// order at its rescaled ticks, and each song starts at the first bar line at or after the end of
// the song before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "libs/slg/convert.h"
#include "libs/slg/smf_reader.h"
#include "libs/slg/tests/random_smf.h"
#include "merge/format_check.h"
#include "merge/merge_test_fixture.h"
#include "merge/song_meters.h"
#include "merge/song_rescale.h"
#include "merge/track_dissolving.h"
#include "merge/track_linking.h"

namespace quon {
namespace {

// The corpus file of a seed: the SMF and its SLG text as slgc writes it.
struct Song {
  uint64_t seed = 0;
  std::string smf;
  std::string text;
  slg::SmfHeader header;
  std::vector<slg::Track> tracks;
};

std::vector<slg::Track> tracks_of(const std::string& smf, slg::SmfHeader& header) {
  slg::MemorySource in(smf);
  slg::SmfReader reader(in);
  std::vector<slg::Track> tracks;
  if (!reader.read_header(&header)) return tracks;
  for (int i = 0; i < header.track_count; ++i) {
    slg::Track track;
    if (!reader.read_track(&track)) break;
    tracks.push_back(std::move(track));
  }
  return tracks;
}

Song song_of(uint64_t seed) {
  Song song;
  song.seed = seed;
  song.smf = slg_testing::random_smf(seed);
  slg::MemorySource in(song.smf);
  slg::StringSink text;
  slg::Report report;
  EXPECT_TRUE(slg::smf_to_slg(in, text, &report)) << seed << ": " << report.error;
  song.text = text.data();
  song.tracks = tracks_of(song.smf, song.header);
  return song;
}

// An event as the test compares it: its tick, status, data and bytes.
std::string shown(const slg::Event& e, const slg::Track& track, int64_t tick) {
  char head[48];
  std::snprintf(head, sizeof head, "%lld %02X %02X %02X", static_cast<long long>(tick), e.status,
                e.data1, e.data2);
  std::string out = head;
  for (uint32_t i = 0; i < e.size; ++i) {
    std::snprintf(head, sizeof head, " %02X", track.bytes[e.offset + i]);
    out += head;
  }
  return out;
}

// The block of the arrange form that an event of a song goes to: its track, or for a format 0
// song the channel of a channel event and block 1 for the rest.
int block_of(const Song& song, size_t track, const slg::Event& e) {
  if (song.header.format != 0) return static_cast<int>(track) + 1;
  return e.status < 0xF0 ? (e.status & 0x0F) + 1 : 1;
}

bool is_default_meter_or_tempo(const std::string& event, int64_t tick) {
  const std::string at = std::to_string(tick) + " FF ";
  return event == at + "58 00 04 02 18 08" || event == at + "51 00 07 A1 20";
}

// Merges the songs in order and checks the merged SMF against them; the failure of the merger
// is the message returned, empty when all is as expected (the expectations fail on their own).
std::string merge_and_check(const std::vector<const Song*>& songs) {
  MergeFixture f;
  std::vector<std::string> names;
  int reference = 0;
  for (size_t i = 0; i < songs.size(); ++i) {
    names.push_back("S" + std::to_string(i + 1) + ".SLG");
    f.dir.file(names.back(), songs[i]->text);
    reference = std::max(reference, songs[i]->header.timebase);
  }
  f.select(names);
  RecordingTalk talk;
  MergeCheck check = check_formats(f.state, talk);
  if (Outcome done = dissolve_tracks(f.state, talk, check); !done.ok()) return done.message();
  if (Outcome done = link_tracks(f.state, talk, check); !done.ok()) return done.message();
  std::string arranged;
  {
    std::FILE* text = std::fopen((f.dir / "SMFmerge.SLG").c_str(), "rb");
    if (text == nullptr) return "no arrange form";
    slg::FileSource in(text);
    slg::StringSink out;
    slg::Report report;
    const bool compiled = slg::slg_to_smf(in, out, &report);
    std::fclose(text);
    if (!compiled) return report.error;
    arranged = out.data();
  }
  slg::SmfHeader merged_header;
  const std::vector<slg::Track> merged = tracks_of(arranged, merged_header);
  EXPECT_EQ(merged_header.timebase, reference);

  // The merged file's bars, from the meters of its first track.
  SongMeters bars(reference);
  if (!merged.empty()) {
    for (const slg::Event& e : merged[0].events) {
      if (e.status != slg::kMeta || e.data1 != slg::kMetaTimeSignature || e.size < 2) continue;
      const int numerator = merged[0].bytes[e.offset];
      const int64_t denominator = int64_t{1} << std::min<int>(merged[0].bytes[e.offset + 1], 30);
      if (SongMeters::moves_bars(reference, numerator, denominator)) {
        bars.apply(e.tick, numerator, denominator);
      }
    }
  }
  std::map<int, std::vector<std::string>> expected;  // by block
  std::vector<int64_t> starts;
  int64_t measures_before = 0;
  int64_t previous_end = -1;
  for (size_t k = 0; k < songs.size(); ++k) {
    const Song& song = *songs[k];
    const int64_t start = bars.tick_of(measures_before + 1, 1, 0);
    starts.push_back(start);
    measures_before += check.entries[k + 1].last_measure;
    // Where the song before ended: this one starts at the first bar line at or after it.
    if (previous_end >= 0) {
      const BarPosition end = bars.position_of(previous_end);
      const bool on_bar_line = end.beat == 1 && end.tick == 0 && previous_end > starts[k - 1];
      const int64_t first_bar_line =
          on_bar_line ? previous_end : bars.tick_of(end.measure + 1, 1, 0);
      EXPECT_EQ(start, first_bar_line) << "song " << song.seed << " after " << songs[k - 1]->seed;
    }
    // Its ticks rescaled by the meters of its first track, as an in-memory merge learns them.
    SongRescale rescale(song.header.timebase, reference);
    if (!song.tracks.empty()) {
      const slg::Track& first = song.tracks[0];
      for (const slg::Event& e : first.events) {
        if (e.status == slg::kMeta && e.data1 == slg::kMetaTimeSignature && e.size >= 2) {
          rescale.learn_meter(e.tick, first.bytes[e.offset],
                              int64_t{1} << std::min<int>(first.bytes[e.offset + 1], 30));
        }
      }
    }
    int64_t end = 0;
    for (size_t t = 0; t < song.tracks.size(); ++t) {
      const slg::Track& track = song.tracks[t];
      end = std::max<int64_t>(end, track.end_tick);
      for (const slg::Event& e : track.events) {
        const int64_t tick = start + rescale.merged_tick(e.tick);
        expected[block_of(song, t, e)].push_back(shown(e, track, tick));
      }
    }
    previous_end = start + rescale.merged_tick(end);
  }
  EXPECT_EQ(merged.size(), expected.size());
  size_t index = 0;
  for (const auto& [block, events] : expected) {
    if (index >= merged.size()) break;
    const slg::Track& track = merged[index++];
    // Walked side by side: the meter and tempo a song without its own starts in, where the song
    // before ended in others, are the only events the songs did not have.
    size_t next = 0;
    std::string parted;
    for (const slg::Event& e : track.events) {
      const std::string event = shown(e, track, e.tick);
      if (next < events.size() && event == events[next]) {
        ++next;
      } else if (block != 1 ||
                 std::find(starts.begin() + 1, starts.end(), e.tick) == starts.end() ||
                 !is_default_meter_or_tempo(event, e.tick)) {
        parted = event;
        break;
      }
    }
    EXPECT_TRUE(parted.empty() && next == events.size())
        << "seeds " << songs.front()->seed << " to " << songs.back()->seed << ": block " << block
        << ", event " << next << ": " << (parted.empty() ? "(none)" : parted) << " where "
        << (next < events.size() ? events[next] : "(none)") << " was expected";
  }
  return {};
}

TEST(RescaledCorpus, EveryAdjacentPairMergesWithItsEventsInOrder) {
  std::vector<Song> songs;
  for (uint64_t seed = 1; seed <= 2000; ++seed) songs.push_back(song_of(seed));
  for (size_t i = 0; i + 1 < songs.size(); ++i) {
    const std::string refused = merge_and_check({&songs[i], &songs[i + 1]});
    EXPECT_EQ(refused, "") << "seeds " << songs[i].seed << " and " << songs[i + 1].seed;
    if (HasFailure()) return;  // one pair tells enough
  }
}

TEST(RescaledCorpus, SongsAfterOneWhoseMetersMoveTheBarsOnlyWhenRescaledStayInPlace) {
  // Seed 829: a meter of 6/8 at timebase 1305, whose eighth notes are no whole ticks there but
  // are at 1920; and a run of songs after it at every timebase of their own.
  std::vector<Song> songs;
  for (uint64_t seed = 829; seed <= 860; ++seed) songs.push_back(song_of(seed));
  std::vector<const Song*> order;
  for (const Song& song : songs) order.push_back(&song);
  EXPECT_EQ(merge_and_check(order), "");
}

}  // namespace
}  // namespace quon
