#include "libs/slg/convert.h"

#include <gtest/gtest.h>

#include <sstream>

#include "libs/pool/work_limits.h"
#include "libs/slg/smf_reader.h"
#include "libs/slg/tests/random_smf.h"
#include "libs/slg/tests/smf_listing.h"
#include "libs/slg/tests/test_support.h"

namespace slg {
namespace {

using slg_testing::bytes;
using slg_testing::smf_file;

std::string to_slg(const std::string& file, Report* report = nullptr, int threads = 1,
                   TextEncoding encoding = TextEncoding::kShiftJis) {
  MemorySource in(file);
  StringSink out;
  Report local;
  Report* r = report != nullptr ? report : &local;
  if (!smf_to_slg(in, out, r, encoding, threads)) return "ERROR " + r->error;
  return out.data();
}

std::string to_smf(const std::string& text, Report* report = nullptr, int threads = 1,
                   TextEncoding encoding = TextEncoding::kShiftJis) {
  MemorySource in(text);
  StringSink out;
  Report local;
  Report* r = report != nullptr ? report : &local;
  if (!slg_to_smf(in, out, r, encoding, threads)) return "ERROR " + r->error;
  return out.data();
}

std::string lf(std::string text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out.push_back(c);
  }
  return out;
}

TEST(Convert, WritesTheDocumentedText) {
  std::string conductor = bytes({0x00, 0xFF, 0x03, 0x04}) + "Demo" +
                          bytes({0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08,  // 3/4
                                 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,        // 120
                                 0x00, 0xFF, 0x59, 0x02, 0xFE, 0x00,              // Bb major
                                 0x8B, 0x20, 0xFF, 0x06, 0x03}) +
                          "A:B" +                                       // 1440: marker
                          bytes({0x8B, 0x20, 0xFF, 0x2F, 0x00});        // end at 2880
  std::string piano = bytes({0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x64,  // C4 on
                             0x00, 0x40, 0x50,                          // E4 on (running status)
                             0x83, 0x60, 0x80, 0x3C, 0x40,              // 480: C4 off, velocity 64
                             0x00, 0x90, 0x40, 0x00,                    // 480: E4 off
                             0x00, 0xE0, 0x00, 0x50,                    // bend +2048
                             0x00, 0xF0, 0x03, 0x41, 0x10, 0xF7,        // sysex
                             0x00, 0x91, 0x30, 0x7F,                    // an on never ended
                             0x96, 0x40, 0xFF, 0x2F, 0x00});            // end at 480 + 2880 = 3360
  std::string text = lf(to_slg(smf_file(1, 480, {conductor, piano})));
  EXPECT_EQ(text,
            "%MIDIFILE\n@MThd\n@FORMAT 1\n@TIMEBASE 480\n@END\n"
            "@MTrk 1\n"
            "   1|1|000 @NAME \"Demo\"\n"
            "   1|1|000 @BEAT 3/4\n"
            "   1|1|000 @TEMPO 120\n"
            "   1|1|000 @KEY Bb major\n"
            "   2|1|000 @MARKER \"A\\x3AB\"\n"
            "   2|4|000 @EOT\n"
            "@END\n\n"
            "@MTrk 2\n"
            "   1|1|000 01:PROG 0\n"
            "   1|1|000 01:NOTE C4   100   1|000 OFF 64\n"
            "   1|1|000 01:NOTE E4    80   1|000\n"
            "   1|2|000 01:BEND 2048\n"
            "   1|2|000 @SYSEX F0 41 10 F7\n"
            "   1|2|000 02:ON C3 127\n"
            "   3|2|000 @EOT\n"
            "@END\n\n");
}

TEST(Convert, FileWithoutMeterOrTempoGetsMarkedDefaultsThatCompileToNothing) {
  std::string track = bytes({0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});
  std::string file = smf_file(0, 96, {track});
  std::string text = to_slg(file);
  EXPECT_NE(text.find("   1|1|000 @BEAT 4/4 default\r\n   1|1|000 @TEMPO 120 default\r\n"),
            std::string::npos);
  EXPECT_EQ(to_smf(text), file.substr(0, 22) + bytes({0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00,
                                                      0x00, 0xFF, 0x2F, 0x00}));
}

TEST(Convert, TickFieldsWidenOnlyWhereABeatNeedsMoreThanThreeDigits) {
  struct Case {
    int timebase;
    int power;  // of the denominator
    const char* line;
  } cases[] = {
      {1920, 1, "   1|1|3839 01:CC 1 1"},  // a half note of 3840 ticks
      {960, 1, "   1|1|1919 01:CC 1 1"},
      {1000, 2, "   1|1|999 01:CC 1 1"},  // 1000 ticks a beat still fit three digits
      {1001, 2, "   1|1|1000 01:CC 1 1"},
      {480, 1, "   1|1|959 01:CC 1 1"},
  };
  for (const Case& c : cases) {
    uint32_t tick = c.timebase * 4 / (1 << c.power) - 1;
    std::string track = bytes({0x00, 0xFF, 0x58, 0x04, 0x02, c.power, 0x18, 0x08});
    std::string delta =
        tick >= 128 ? bytes({0x80 | static_cast<int>(tick >> 7), static_cast<int>(tick & 0x7F)})
                    : bytes({static_cast<int>(tick)});
    track += delta + bytes({0xB0, 0x01, 0x01, 0x00, 0xFF, 0x2F, 0x00});
    std::string text = to_slg(smf_file(0, c.timebase, {track}));
    EXPECT_NE(text.find(std::string(c.line) + "\r\n"), std::string::npos) << c.timebase << "\n"
                                                                          << text;
  }
}

TEST(Convert, LengthsCountQuarterNotesAndWidenPastThreeDigits) {
  std::string track = bytes({0x00, 0x90, 0x3C, 0x64, 0x8F, 0x4B, 0x3C, 0x00,  // 1995 ticks
                             0x00, 0xFF, 0x2F, 0x00});
  EXPECT_NE(to_slg(smf_file(0, 1000, {track})).find("01:NOTE C4   100   1|995\r\n"),
            std::string::npos);
  EXPECT_NE(to_slg(smf_file(0, 1001, {track})).find("01:NOTE C4   100   1|0994\r\n"),
            std::string::npos);
}

// The largest measure number of any position line, read the way the merge reads it.
int64_t last_measure(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  int64_t last = 0;
  while (std::getline(lines, line)) {
    size_t bar = line.find('|');
    if (bar == std::string::npos || line.find('|', bar + 1) == std::string::npos) continue;
    last = std::max<int64_t>(last, atoll(line.c_str()));
  }
  return last;
}

TEST(Convert, LastMeasureIsTheOneTheFileEndsIn) {
  // A 4/4 file at 480 whose last track ends at `end`: the next file of a merge starts at measure
  // last + 1, which must be the first bar line at or after the end.
  struct Case {
    uint32_t end;
    int64_t last;
  } cases[] = {{1, 1}, {1919, 1}, {1920, 1}, {1921, 2}, {1920 * 8, 8}, {1920 * 8 + 1, 9}};
  for (const Case& c : cases) {
    std::string delta;
    for (int shift = 21; shift > 0; shift -= 7)
      delta.push_back(static_cast<char>(0x80 | ((c.end >> shift) & 0x7F)));
    delta.push_back(static_cast<char>(c.end & 0x7F));
    // An event at the end too, which must follow the end into the measure before.
    std::string track = delta + bytes({0xB0, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00});
    std::string text = to_slg(smf_file(1, 480, {bytes({0x00, 0xFF, 0x2F, 0x00}), track}));
    EXPECT_EQ(last_measure(text), c.last) << c.end << "\n" << text;
  }
}

TEST(Convert, RandomFilesSurviveARoundTripAsText) {
  // Text -> SMF -> text gives the same text: every event, end of track and default comes back.
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    std::string file = slg_testing::random_smf(seed);
    Report report;
    std::string text = to_slg(file, &report);
    ASSERT_EQ(text.rfind("ERROR", 0), std::string::npos) << seed << ": " << text;
    std::string compiled = to_smf(text);
    ASSERT_EQ(compiled.rfind("ERROR", 0), std::string::npos) << seed << ": " << compiled;
    ASSERT_EQ(to_slg(compiled), text) << seed;
  }
}

// The event lines of the second track block of a text (LF line ends), without its @EOT line.
std::string second_block_events(const std::string& text) {
  size_t start = text.find("@MTrk 2\n");
  if (start == std::string::npos) return text;
  start += 8;
  size_t end = text.find(" @EOT", start);
  if (end == std::string::npos) return text;
  return text.substr(start, text.rfind('\n', end) + 1 - start);
}

TEST(Convert, EventsOfOneTickKeepTheirOrder) {
  // Each track holds C4 (3C) and E4 (40) from tick 0 and what happens at tick 480 (83 60). A
  // note is one line where the order of its file is the usual one (its release first at its tick,
  // or right after its start when it has no length); otherwise its start and its release stand
  // on lines of their own, at their places.
  struct Case {
    const char* what;
    std::string track;
    const char* lines;
  } cases[] = {
      {"releases first, then the pedal and a new note",
       bytes({0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x3C, 0x00, 0x00, 0xB0,
              0x40, 0x00, 0x00, 0x90, 0x40, 0x50, 0x81, 0x70, 0x40, 0x00}),
       "   1|1|000 01:NOTE C4   100   1|000\n"
       "   1|2|000 01:CC 64 0\n"
       "   1|2|000 01:NOTE E4    80   0|240\n"},
      {"the pedal lifted before the release",
       bytes({0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0xB0, 0x40, 0x00, 0x00, 0x80, 0x3C, 0x40}),
       "   1|1|000 01:ON C4 100\n"
       "   1|2|000 01:CC 64 0\n"
       "   1|2|000 01:OFF C4 64\n"},
      {"a bend and a program change before the releases",
       bytes({0x00, 0x90, 0x3C, 0x64, 0x00, 0x40, 0x50, 0x83, 0x60, 0xE0, 0x00,
              0x40, 0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x00, 0x00, 0x40, 0x00}),
       "   1|1|000 01:ON C4 100\n"
       "   1|1|000 01:ON E4 80\n"
       "   1|2|000 01:BEND 0\n"
       "   1|2|000 01:PROG 5\n"
       "   1|2|000 01:ON C4 0\n"
       "   1|2|000 01:ON E4 0\n"},
      {"releases in another order than their notes began",
       bytes({0x00, 0x90, 0x3C, 0x64, 0x00, 0x40, 0x50, 0x83, 0x60, 0x40, 0x00, 0x00, 0x3C, 0x00}),
       "   1|1|000 01:ON C4 100\n"
       "   1|1|000 01:NOTE E4    80   1|000\n"
       "   1|2|000 01:ON C4 0\n"},
      {"zero-length notes, alone and with an event between start and release",
       bytes({0x00, 0x90, 0x3C, 0x64, 0x00, 0x3C, 0x00, 0x00, 0x40, 0x50, 0x00, 0xB0, 0x01, 0x02,
              0x00, 0x90, 0x40, 0x00}),
       "   1|1|000 01:NOTE C4   100   0|000\n"
       "   1|1|000 01:ON E4 80\n"
       "   1|1|000 01:CC 1 2\n"
       "   1|1|000 01:ON E4 0\n"},
      {"a key struck again on the tick of its release: release first",
       bytes({0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x40, 0x00, 0x90, 0x3C, 0x5A, 0x83,
              0x60, 0x3C, 0x00}),
       "   1|1|000 01:NOTE C4   100   1|000 OFF 64\n"
       "   1|2|000 01:NOTE C4    90   1|000\n"},
      {"a key struck again on the tick of its release: new note first",
       bytes({0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x3C, 0x5A, 0x00, 0x80, 0x3C, 0x40, 0x83, 0x60,
              0x90, 0x3C, 0x00}),
       "   1|1|000 01:ON C4 100\n"
       "   1|2|000 01:NOTE C4    90   1|000\n"
       "   1|2|000 01:OFF C4 64\n"},
      {"a zero-length note on a key still sounding",
       bytes({0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x3C, 0x5A, 0x00, 0x3C, 0x00, 0x83, 0x60, 0x3C,
              0x00}),
       "   1|1|000 01:ON C4 100\n"
       "   1|2|000 01:NOTE C4    90   1|000\n"
       "   1|2|000 01:ON C4 0\n"},
      {"running status carried over a meta event and a sysex (read, not written)",
       bytes({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x06, 0x01, 0x6D, 0x00, 0x40, 0x50, 0x00,
              0xF0, 0x02, 0x7E, 0xF7, 0x00, 0x3C, 0x00, 0x83, 0x60, 0x90, 0x40, 0x00}),
       "   1|1|000 01:ON C4 100\n"
       "   1|1|000 @MARKER \"m\"\n"
       "   1|1|000 01:NOTE E4    80   1|000\n"
       "   1|1|000 @SYSEX F0 7E F7\n"
       "   1|1|000 01:ON C4 0\n"},
  };
  for (const Case& c : cases) {
    std::string smf = smf_file(
        1, 480, {bytes({0x00, 0xFF, 0x2F, 0x00}), c.track + bytes({0x00, 0xFF, 0x2F, 0x00})});
    std::string text = to_slg(smf);
    EXPECT_EQ(second_block_events(lf(text)), c.lines) << c.what;
    slg_testing::SmfListing before, after;
    std::string error;
    ASSERT_TRUE(slg_testing::list_smf(smf, &before, &error)) << c.what << ": " << error;
    ASSERT_TRUE(slg_testing::list_smf(to_smf(text), &after, &error)) << c.what << ": " << error;
    EXPECT_EQ(after.tracks, before.tracks) << c.what << "\n" << text;
  }
}

// Ticks of the probes (meta events of type 5F, which random files do not hold) in track 1, and
// the latest end of track of an SMF.
void markers_and_end(const std::string& file, std::vector<uint32_t>* markers, uint32_t* end) {
  MemorySource source(file);
  SmfReader reader(source);
  SmfHeader header;
  ASSERT_TRUE(reader.read_header(&header));
  *end = 0;
  for (int i = 0; i < header.track_count; ++i) {
    Track t;
    ASSERT_TRUE(reader.read_track(&t));
    *end = std::max(*end, t.end_tick);
    for (const Event& e : t.events) {
      if (i == 0 && e.status == kMeta && e.data1 == 0x5F) markers->push_back(e.tick);
    }
  }
}

TEST(Convert, RandomFilesEndInTheirLastMeasure) {
  // A merge starts the next file at measure last + 1: that must be the first bar line at or after
  // the file's end, so the bar line of measure `last` must lie before the end.
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    std::string file = slg_testing::random_smf(seed);
    std::string text = to_slg(file);
    int64_t last = last_measure(text);
    std::vector<uint32_t> ignored;
    uint32_t end;
    markers_and_end(file, &ignored, &end);
    if (end == 0) continue;  // a file of no length still takes its first measure
    size_t conductor_end = text.find("@END\r\n\r\n");
    ASSERT_NE(conductor_end, std::string::npos);
    text.insert(conductor_end, std::to_string(last) + "|1|000 @META 5F\r\n" +
                                   std::to_string(last + 1) + "|1|000 @META 5F\r\n");
    std::vector<uint32_t> probes;
    uint32_t ignored_end;
    markers_and_end(to_smf(text), &probes, &ignored_end);
    ASSERT_EQ(probes.size(), 2u);
    uint32_t last_bar = probes[0];
    uint32_t next_bar = probes[1];
    EXPECT_LT(last_bar, end) << seed;
    EXPECT_GE(next_bar, end) << seed;
  }
}

TEST(Convert, LinesOutOfTimeOrderGiveTheBytesOfTheSameLinesInOrder) {
  // The track goes out as its lines come; a line out of order takes it back and puts it out
  // again. Near the start little has gone out, near the end of a large block it has gone to the
  // sink in several blocks.
  std::vector<std::pair<std::string, std::string>> files;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    files.push_back({"seed " + std::to_string(seed), slg_testing::random_smf(seed)});
  }
  files.push_back({"a large track", slg_testing::large_smf(1, 400000, 3)});
  int swapped = 0;
  for (const auto& [what, file] : files) {
    const std::string text = to_slg(file);
    const std::string in_order = to_smf(text);
    ASSERT_EQ(in_order.rfind("ERROR", 0), std::string::npos) << what << ": " << in_order;
    for (bool from_end : {false, true}) {
      const std::string shuffled = slg_testing::with_lines_out_of_order(text, from_end);
      if (shuffled.empty()) continue;
      ++swapped;
      EXPECT_TRUE(to_smf(shuffled) == in_order) << what << (from_end ? ", near the end" : "");
    }
  }
  EXPECT_GE(swapped, static_cast<int>(files.size()) / 2);  // most files had lines to swap
}

TEST(Convert, ATrackLargerThanTheWritersBufferKeepsEveryEvent) {
  const std::string file = slg_testing::large_smf(2, 600000, 11);
  const std::string compiled = to_smf(to_slg(file));
  slg_testing::SmfListing before, after;
  std::string error;
  ASSERT_TRUE(slg_testing::list_smf(file, &before, &error)) << error;
  ASSERT_TRUE(slg_testing::list_smf(compiled, &after, &error)) << error;
  EXPECT_EQ(after.header, before.header);
  EXPECT_TRUE(after.tracks == before.tracks);
}

TEST(Convert, FaultsOfABlockAreToldInTheOrderOfItsLines) {
  // At timebase 96 a measure is 384 ticks: 700000 measures pass the largest delta time.
  const std::string header = "@MThd\n@FORMAT 1\n@TIMEBASE 96\n@END\n@MTrk 1\n@END\n@MTrk 2\n";
  struct Case {
    const char* what;
    const char* lines;
    const char* outcome;  // the error, or the lines in order that give the same SMF
  } cases[] = {
      {"a gap too long", "1|1|000 01:CC 1 2\n2000000|1|000 01:CC 1 3\n1|2|000 01:CC 1 4\n",
       "ERROR line 9: more than 268435455 ticks after the event before it, which an SMF delta "
       "time cannot span"},
      {"a gap too long, then a line that is no event",
       "1|1|000 01:CC 1 2\n2000000|1|000 01:CC 1 3\n2000001|1|000 01:CC 1\n",
       "ERROR line 10: value missing"},
      {"a gap too long, then a line that falls in it",
       "1|1|000 01:CC 1 2\n1300000|1|000 01:CC 1 3\n650000|1|000 01:CC 1 4\n",
       "1|1|000 01:CC 1 2\n650000|1|000 01:CC 1 4\n1300000|1|000 01:CC 1 3\n"},
      {"a note ending too long after the event before its off",
       "1|1|000 01:NOTE C4 1 3000000|000\n2|1|000 01:CC 1 2\n",
       "ERROR line 8: more than 268435455 ticks after the event before it, which an SMF delta "
       "time cannot span"},
      {"an end too long after the last event", "1|1|000 01:CC 1 2\n2000000|1|000 @EOT\n",
       "ERROR line 9: more than 268435455 ticks after the event before it, which an SMF delta "
       "time cannot span"},
  };
  for (const Case& c : cases) {
    std::string compiled = to_smf(header + c.lines + "@END\n");
    std::string expected =
        c.outcome[0] == 'E' ? std::string(c.outcome) : to_smf(header + c.outcome + "@END\n");
    EXPECT_EQ(compiled.substr(0, 200), expected.substr(0, 200)) << c.what;
    EXPECT_TRUE(compiled == expected) << c.what;
  }
}

TEST(Convert, OnThreadsTheSameBytesWarningsAndFaultsComeOut) {
  // Tracks of two batches each and a small track formatted in line after them, a chunk of
  // another kind and a track without its end between them (warnings in their order), and the
  // same file cut inside its third track.
  static_assert(150000 > pool::kBatchEvents && 150000 < 2 * pool::kBatchEvents);
  const std::string large = slg_testing::large_smf(3, 150000, 21);
  // Many texts, in Shift-JIS: in UTF-8 each thread converts them.
  std::string lyrics;
  for (int i = 0; i < 70000; ++i) lyrics += bytes({0x10, 0xFF, 0x05, 0x04, 0x83, 0x7C, 0x95, 0x5C});
  const std::string texts =
      smf_file(1, 480, {bytes({0x00, 0xFF, 0x2F, 0x00}), lyrics + bytes({0x00, 0xFF, 0x2F, 0x00})});
  const std::string odd = large.substr(0, 14) + "XTRA" + std::string("\0\0\0\x02", 4) + "ab" +
                          large.substr(14) + "MTrk" + std::string("\0\0\0\x04", 4) +
                          bytes({0x00, 0x90, 0x3C, 0x64});
  std::string counted = odd;
  counted[11] = static_cast<char>(counted[11] + 1);  // the extra track counts
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"a large file", large},
      {"with a chunk of another kind and a track without its end", counted},
      {"cut inside its third track", large.substr(0, large.size() * 2 / 3)},
      {"a small file", slg_testing::random_smf(5)},
      {"many texts", texts},
  };
  for (const Case& c : cases) {
    for (TextEncoding encoding : {TextEncoding::kShiftJis, TextEncoding::kUtf8}) {
      Report alone, on_threads;
      const std::string text = to_slg(c.file, &alone, 1, encoding);
      EXPECT_TRUE(to_slg(c.file, &on_threads, 4, encoding) == text) << c.what;
      EXPECT_EQ(on_threads.warnings, alone.warnings) << c.what;
      if (text.rfind("ERROR", 0) == 0) continue;
      Report back_alone, back_on_threads;
      const std::string smf = to_smf(text, &back_alone, 1, encoding);
      EXPECT_TRUE(to_smf(text, &back_on_threads, 3, encoding) == smf) << c.what;
    }
  }
  Report warned;
  to_slg(cases[1].file, &warned, 4);
  ASSERT_EQ(warned.warnings.size(), 2u);
  EXPECT_EQ(warned.warnings[0].rfind("skipped a chunk", 0), 0u);
  EXPECT_NE(warned.warnings[1].find("has no end-of-track event"), std::string::npos);
  EXPECT_EQ(to_slg(cases[2].file, nullptr, 4).rfind("ERROR track 3", 0), 0u);
}

TEST(Convert, ReportsFaultsWithTheirPlace) {
  EXPECT_EQ(to_smf("%x\n@MThd\n@FORMAT 1\n@TIMEBASE 96\n@END\n@MTrk 1\n1|1|000 01:CC 1 2\n"
                   "2000000|1|000 01:CC 1 3\n@END\n"),
            "ERROR line 8: more than 268435455 ticks after the event before it, which an SMF delta "
            "time cannot span");
  EXPECT_EQ(to_smf("@MThd\n@FORMAT 1\n@TIMEBASE 96\n@END\n@MTrk 1\n2000000|1|000 @EOT\n@END\n"),
            "ERROR line 6: more than 268435455 ticks after the event before it, which an SMF delta "
            "time cannot span");
  EXPECT_EQ(to_slg("MThd"), "ERROR byte 4: file ends inside the header");
}

TEST(Convert, SaysWhyAFileIsNoSmf) {
  struct Case {
    std::string first_bytes;
    const char* why;
  } cases[] = {
      {std::string("MThd\0\0\0\x06\0\x01\0\x02", 12), ""},
      {"", "it is empty"},
      {std::string("RIFF\x1a\x02\0\0RMID", 12),
       "it is a RIFF MIDI file (RMID), which holds its SMF in a chunk of its own"},
      {std::string("RIFF\x1a\x02\0\0WAVE", 12), "it does not begin with \"MThd\""},
      {"RIFFab", "it does not begin with \"MThd\""},  // too short to say RMID
      {"%MIDIFILE\r\n@", "it is SLG text"},
      {"\r\n@MThd\r\n@FOR", "it is SLG text"},
      {"MTh", "it does not begin with \"MThd\""},
      {std::string("\x9c\x01\xff\0", 4), "it does not begin with \"MThd\""},
  };
  for (const Case& c : cases) EXPECT_EQ(why_not_an_smf(c.first_bytes), c.why) << c.first_bytes;
}

}  // namespace
}  // namespace slg
