/*
 * Builds RCP, G36 and MCP files in memory from plans, has rcp::read_song parse them and compares
 * the resulting Song and Report with the expected values. A plan holds raw field values such as
 * 0xFB while the Song holds what they mean, such as -5, so an expectation can differ from the
 * number in its plan. Files that must be readable go through read(), which expects success; the
 * refusal test calls read_song itself and compares the error text. Each file gets a fresh Report,
 * since warnings are counted.
 */
#include "libs/rcp/song_reader.h"

#include <gtest/gtest.h>

#include "libs/rcp/tests/song_builder.h"
#include "libs/rcp/text_field.h"

namespace rcp_testing {
namespace {

rcp::Song read(const std::string& file, rcp::Report& report,
               rcp::NameHint hint = rcp::NameHint::kAny) {
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning a
  // Song can't do. After a failed read the caller still gets the Song, with whatever was filled
  // in.
  rcp::Song song;
  EXPECT_TRUE(rcp::read_song(file, hint, song, report)) << report.error;
  return song;
}

SongPlan header_song() {
  SongPlan song;
  song.title = "\x83\x65\x83\x58\x83\x67 Song  ";  // Shift-JIS "テスト", then blanks
  song.memo_lines = {"first line", "", "\x82\xA0 third"};
  // 480 is 0x1E0, so a reader that took the low byte alone would give 224.
  song.timebase = 480;  // both bytes in RCP files
  song.tempo = 132;
  song.numerator = 3;
  song.denominator = 8;
  song.key = 0x19;
  song.play_bias = -3;
  song.cm6 = "MT32.CM6";
  song.gsd = "SC55.GSD";
  song.user_exclusives[2] = {"Reverb", "\x41\x10\x42\x12\x83\x40\x01\x30\x80\x84"};
  TrackPlan t;
  t.channel = 0x13;  // port B, channel 4
  t.key = 0x74;      // an octave down
  // A raw byte: read as signed it is 251 - 256 = -5, the value expected of the Song.
  t.step_shift = 0xFB;
  t.muted = true;
  t.name = "Bass";
  t.events = {note(40, 48, 40, 100), measure_end()};
  song.tracks = {t};
  return song;
}

// One plan is written in two layouts and held to one set of expectations; only the format and the
// width of a memo line differ between the cases.
TEST(SongReader, HeadersOfEachFormatGiveTheSameSong) {
  struct Case {
    const char* name;
    std::string file;
    rcp::FileFormat format;
    size_t memo_length;
  } cases[] = {
      {"RCP", rcp_file(header_song()), rcp::FileFormat::kRcp, 28},
      {"G36", g36_file(header_song()), rcp::FileFormat::kG36, 30},
  };
  for (const Case& c : cases) {
    rcp::Report report;
    rcp::Song song = read(c.file, report);
    EXPECT_EQ(song.format, c.format) << c.name;
    // Texts keep their bytes; only the fields' padding goes, and memo lines keep their blanks.
    EXPECT_EQ(rcp::trimmed(song.title), "\x83\x65\x83\x58\x83\x67 Song") << c.name;
    ASSERT_EQ(song.memo_lines.size(), 12u);
    // The text is 8 bytes long, two of them the Shift-JIS character, so 20 blanks follow in RCP's
    // 28-byte line and 22 in G36's 30-byte line.
    EXPECT_EQ(song.memo_lines[2], "\x82\xA0 third" + std::string(c.memo_length - 8, ' '));
    EXPECT_EQ(song.timebase, 480) << c.name;
    EXPECT_EQ(song.tempo, 132);
    EXPECT_EQ(song.beat_numerator, 3);
    EXPECT_EQ(song.beat_denominator, 8);
    EXPECT_EQ(song.key, 0x19);
    EXPECT_EQ(song.play_bias, -3);
    EXPECT_EQ(song.cm6_name, "MT32.CM6");
    EXPECT_EQ(song.gsd_name, "SC55.GSD");
    EXPECT_EQ(song.user_exclusives[2].memo.substr(0, 6), "Reverb");
    EXPECT_EQ(song.user_exclusives[2].data.substr(0, 10),
              "\x41\x10\x42\x12\x83\x40\x01\x30\x80\x84");
    // The plan has one track, yet 36 come back.
    ASSERT_EQ(song.tracks.size(), 36u) << c.name;
    const rcp::Track& t = song.tracks[0];
    EXPECT_EQ(t.channel, 0x13);
    EXPECT_EQ(t.key, 0x74);
    EXPECT_EQ(t.step_shift, -5);
    EXPECT_TRUE(t.muted);
    EXPECT_EQ(t.name.substr(0, 4), "Bass");
    // The two planned events and the end mark, which is kept as a record of its own. The assertion
    // is fatal because records 0 to 2 are indexed below.
    ASSERT_EQ(t.records.size(), 3u);
    EXPECT_EQ(t.records[0].command, 40);
    EXPECT_EQ(t.records[0].step, 48);
    EXPECT_EQ(t.records[0].gate, 40);
    EXPECT_EQ(t.records[0].velocity, 100);
    EXPECT_EQ(t.records[2].command, rcp::kTrackEnd);
    // The streamed message is evaluated only when the check fails, so warnings[0] is not touched
    // while the list is empty.
    EXPECT_TRUE(report.warnings.empty()) << c.name << ": " << report.warnings[0];
  }
}

TEST(SongReader, TheOlderEighteenTrackFilesAndTheirStepShift) {
  // Version 1 marks 18 tracks with 0x12 and has a signed ST+. Version 0 writes 0: its ST+ is
  // signed only when every track's value lies within -99..99 read so.
  struct Case {
    int count_byte;
    std::vector<int> shifts;
    // Read as signed, 0x9D is -99 and 0x9C is -100. In the last row that single -100 decides for
    // the whole file, so 0xFB stays 251 as well. In the first row -128 is kept although it lies
    // outside -99..99: with count byte 0x12 the values have no say.
    std::vector<int> expected;
  } cases[] = {
      {0x12, {0xFB, 0x80, 3}, {-5, -128, 3}},
      {0, {0xFB, 0x9D, 3}, {-5, -99, 3}},
      {0, {0xFB, 0x9C, 3}, {0xFB, 0x9C, 3}},  // -100: the file predates signed values
  };
  for (const Case& c : cases) {
    SongPlan plan;
    plan.track_count = 18;
    plan.count_byte = c.count_byte;
    for (int shift : c.shifts) {
      TrackPlan t;
      t.step_shift = shift;
      plan.tracks.push_back(t);
    }
    rcp::Report report;
    rcp::Song song = read(rcp_file(plan), report);
    ASSERT_EQ(song.tracks.size(), 18u);
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(song.tracks[i].step_shift, c.expected[i]) << c.count_byte << " track " << i + 1;
    }
  }
}

TEST(SongReader, MCPHeaderTracksAndCommands) {
  McpPlan plan;
  plan.title = "Old song";
  plan.timebase = 96;
  plan.tempo = 100;
  plan.numerator = 6;
  plan.denominator = 8;
  plan.key = 0x03;
  // Channels and names are indexed as the Song's tracks are, from 0. The plan's event tracks are
  // one off: tracks[0] holds the rhythm patterns, so tracks[1] becomes song.tracks[0].
  plan.channels[1] = -1;
  plan.names[0] = "Piano";
  plan.mtd = "SOUND.MTD";
  // D0 channel change, E2 control change, FA tempo, FC/FB loop, F9 (CMU-800): into RCP's codes.
  plan.tracks[1] = {
      command(0xD0, 0, 5),  command(0xE2, 0, 7, 100), command(0xFA, 12, 32), command(0xFC),
      note(60, 12, 10, 90), command(0xFB, 2),         command(0xF9, 5),      measure_end()};
  rcp::Report report;
  // No hint is passed, so this file has to be recognized by its bytes alone.
  rcp::Song song = read(mcp_file(plan), report);
  EXPECT_EQ(song.format, rcp::FileFormat::kMcp);
  EXPECT_EQ(song.title, "Old song" + std::string(22, ' '));
  EXPECT_EQ(song.timebase, 96);
  EXPECT_EQ(song.tempo, 100);
  EXPECT_EQ(song.beat_numerator, 6);
  EXPECT_EQ(song.key, 3);
  EXPECT_EQ(song.mtd_name, "SOUND.MTD");
  ASSERT_EQ(song.tracks.size(), 9u);
  EXPECT_EQ(song.tracks[0].channel, 0);
  EXPECT_EQ(song.tracks[1].channel, -1);
  // Channels count from 0, so the rhythm track's 9 is MIDI channel 10.
  EXPECT_EQ(song.tracks[8].channel, 9);
  EXPECT_EQ(song.tracks[0].name.substr(0, 5), "Piano");
  std::vector<int> commands;
  // Eight events go in and eight codes come out: F9 leaves no record, and the track end is added.
  for (const rcp::Record& r : song.tracks[0].records) commands.push_back(r.command);
  EXPECT_EQ(commands, (std::vector<int>{rcp::kChannelChange, rcp::kControlChange, rcp::kTempoChange,
                                        rcp::kLoopStart, 60, rcp::kLoopEnd, rcp::kMeasureEnd,
                                        rcp::kTrackEnd}));
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_EQ(report.warnings[0], "command 0xF9 (CMU-800) is not converted; passed over 1 time");
}

TEST(SongReader, MCPRhythmSequencePlaysItsPatterns) {
  McpPlan plan;
  std::array<std::pair<int, int>, 16> shots{};
  for (auto& shot : shots) shot = {0, 6};
  // Each slot has two bits, slot n at bit 22 - 2n: slot 1 at bit 20, slot 6 at bit 10. The value 1
  // to 3 picks one of the velocities given by the sequence entry, and 0 is silence.
  shots[0] = {1 << 20 | 3 << 10, 12};  // slot 1 (BD) at velocity 1, slot 6 (RS) at 3
  plan.tracks[0] = mcp_pattern(shots);
  // The first entry plays pattern 1 with velocities 100, 80 and 60. The second names a pattern
  // that does not exist, which costs a warning but does not fail the read.
  plan.tracks[9] = {command(1, 100, 80, 60), command(2, 1, 1, 1)};
  rcp::Report report;
  rcp::Song song = read(mcp_file(plan), report);
  const std::vector<rcp::Record>& r = song.tracks[8].records;
  // The first shot: BD at the first velocity, RS at the third, then its step.
  ASSERT_GE(r.size(), 3u);
  EXPECT_EQ(r[0].command, 36);
  EXPECT_EQ(r[0].velocity, 100);
  EXPECT_EQ(r[0].gate, 1);
  EXPECT_EQ(r[0].step, 0);
  EXPECT_EQ(r[1].command, 37);
  EXPECT_EQ(r[1].velocity, 60);
  EXPECT_EQ(r[2].velocity, 0);
  // Both notes have step 0 so that they sound together; a silent record after them carries the
  // shot's step of 12. Every one of the 16 shots adds such a record, which puts the measure end at
  // index 2 + 16 = 18.
  EXPECT_EQ(r[2].step, 12);
  // 2 notes, 16 silent steps, the measure end, the track end; pattern 2 is not in the file.
  EXPECT_EQ(r.size(), 20u);
  EXPECT_EQ(r[18].command, rcp::kMeasureEnd);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("names pattern 2"), std::string::npos);
}

TEST(SongReader, ATrackLengthThatLeadsAstrayIsReadToItsEndMark) {
  SongPlan plan;
  TrackPlan t;
  t.events = {note(60, 48, 40, 100), measure_end()};
  // The true length is 56: a 44-byte track header and three 4-byte records, the end mark included.
  // A length of 12 would not even cover the header.
  t.length_field = 12;  // as a 64 KiB track's length wraps
  plan.tracks = {t, TrackPlan()};
  rcp::Report report;
  rcp::Song song = read(rcp_file(plan), report);
  ASSERT_EQ(song.tracks.size(), 36u);
  EXPECT_EQ(song.tracks[0].records.size(), 3u);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_EQ(report.warnings[0],
            "track 1: its length field says 12 bytes; it is read up to its end mark (56 bytes)");
}

TEST(SongReader, WhatIsNoSongOfTheFamilyIsRefused) {
  SongPlan plan;
  TrackPlan t;
  t.events = {note(60, 48, 40, 100), measure_end()};
  plan.tracks = {t};
  std::string whole = rcp_file(plan);
  // 0x586 is where the first track starts. Its header and two records remain, and just the 4-byte
  // end mark is gone, so the track's length of 56 leads 4 bytes past the end.
  std::string no_end = whole.substr(0, 0x586 + 44 + 8);  // cut inside the first track
  // Used twice below: with kAny these zeros are refused as no known format, with kMcp they pass as
  // an MCP header and fail later, at the missing end mark.
  std::string mcp_like(300, '\0');
  struct Case {
    const char* what;
    std::string file;
    rcp::NameHint hint;
    std::string error;
  } cases[] = {
      {"an SMF", "MThd\0\0\0\6\0\1\0\1\0\x30", rcp::NameHint::kAny,
       "not a file of the RCP family (RCP, R36, G36, G18 or MCP)"},
      {"two zero bytes, not named MCP", mcp_like, rcp::NameHint::kAny,
       "not a file of the RCP family (RCP, R36, G36, G18 or MCP)"},
      {"an RCP header cut short", whole.substr(0, 600), rcp::NameHint::kAny,
       "the header is cut short"},
      {"a track cut short", no_end, rcp::NameHint::kAny,
       "track 1 (at 0x586): its length (56 bytes) leads out of the file and no end mark "
       "follows; the file is cut short or broken"},
      {"a G36 header cut short", g36_file(plan).substr(0, 0x300), rcp::NameHint::kAny,
       "the header is cut short"},
      {"an MCP file without its tracks' ends", mcp_like, rcp::NameHint::kMcp,
       "the file ends inside the rhythm pattern track without its end mark; it is cut short or "
       "broken"},
  };
  for (const Case& c : cases) {
    rcp::Song song;
    rcp::Report report;
    EXPECT_FALSE(rcp::read_song(c.file, c.hint, song, report)) << c.what;
    EXPECT_EQ(report.error, c.error) << c.what;
  }
}

}  // namespace
}  // namespace rcp_testing
