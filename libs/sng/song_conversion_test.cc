// Songs of the builder converted and read back event by event against what the format's facts
// say they play.
#include "libs/sng/song_conversion.h"

#include <gtest/gtest.h>

#include "libs/sng/song_reader.h"
#include "libs/sng/tests/smf_events.h"
#include "libs/sng/tests/song_builder.h"

namespace sng {
namespace {

using namespace sng_testing;
using Lines = std::vector<std::string>;

// The song converted and read back, the warnings in `warnings`.
SmfEvents converted(const SongPlan& plan, ConversionOptions options, Lines* warnings = nullptr) {
  const std::string file = sng_file(plan);
  Song song;
  converter::Report report;
  std::string smf;
  SmfEvents events;
  if (!read_song(file, song, report) || !convert_song(song, options, smf, report)) {
    ADD_FAILURE() << report.error;
    return events;
  }
  std::string error;
  if (!read_events(smf, events, error)) ADD_FAILURE() << error;
  if (warnings != nullptr) *warnings = report.warnings;
  return events;
}

ConversionOptions no_setup() {
  ConversionOptions options;
  options.setup = false;
  return options;
}

// Two bars of 3/4, two of 4/4; a tempo change at the third bar; a melody with a rest, a tie (4
// ticks after the note it continues ends), a chord and a note struck again as it ends; its
// controllers on their own clock; a rhythm part, which the transpose leaves alone.
SongPlan every_kind_of_record(int version) {
  SongPlan plan;
  plan.version = version;
  plan.transpose = 2;
  plan.bars = {{144, 3, 4}, {144, 3, 4}, {192, 4, 4}, {192, 4, 4}};
  plan.tempo = {{288, 64}, {0, 70}, {384, 80}};
  PartPlan lead;
  lead.name = "Lead";
  lead.module = 4;
  lead.controls = {program(5, 0), control(7, 100, 48), bend(8292, 0), wait(96), bend(8192)};
  lead.notes = {note(60, 40, 48, 100), rest(48),
                note(62, 44, 48, 90),  tie(62, 40, 48),
                note(64, 30, 0, 80),   note(67, 30, 48, 80),
                note(60, 48, 48, 70),  note(60, 30, 48)};
  PartPlan drums;
  drums.name = "Drums";
  drums.module = 5;
  drums.notes = {note(36, 10, 48), note(38, 10, 48)};
  plan.parts.resize(10);
  plan.parts[0] = lead;
  plan.parts[9] = drums;
  return plan;
}

TEST(SongConversion, EveryVersionPlaysItsNotesRestsTiesControllersTempoAndMeter) {
  for (int version = 1; version <= 4; ++version) {
    SCOPED_TRACE("version " + std::to_string(version));
    // v1 has no transpose a source could find, and one meter for the song.
    const int t = version == 1 ? 0 : 2;
    auto key = [&](int k) { return std::to_string(k + t); };
    SmfEvents smf = converted(every_kind_of_record(version), no_setup());
    EXPECT_EQ(smf.header, "format 1, 3 tracks, 48 ticks");
    // The song starts after the count-in bar, 144 ticks of 3/4.
    Lines conductor = {"0 name Test", "0 meter 3/4", "0 tempo 500000"};
    if (version != 1) conductor.push_back("432 meter 4/4");
    conductor.push_back("432 tempo 400000");  // 80 of base 120: 150 quarter notes a minute
    conductor.push_back(version == 1 ? "480 end" : "816 end");
    EXPECT_EQ(track_lines(smf, 0), conductor);
    EXPECT_EQ(track_lines(smf, 1),
              (Lines{"0 name Lead", "144 program 5", "144 control 7 100",
                     "144 on " + key(60) + " 100", "184 off " + key(60), "192 bend 8292",
                     "240 on " + key(62) + " 90", "288 bend 8192", "328 off " + key(62),
                     "336 on " + key(64) + " 80", "336 on " + key(67) + " 80", "366 off " + key(64),
                     "366 off " + key(67), "384 on " + key(60) + " 70", "432 off " + key(60),
                     "432 on " + key(60) + " 100", "462 off " + key(60), "480 end"}));
    EXPECT_EQ(track_lines(smf, 2), (Lines{"0 name Drums", "144 on 36 100", "154 off 36",
                                          "192 on 38 100", "202 off 38", "240 end"}));
  }
}

TEST(SongConversion, TheSetupPreparesAGsOrGmModuleInTheLeadIn) {
  SongPlan plan;
  plan.title = "";
  auto part = [](int module, int key) {
    PartPlan p;
    p.module = module;
    p.controls = {program(1)};
    p.notes = {note(key, 10, 48)};
    return p;
  };
  plan.parts.resize(16);
  plan.parts[0] = part(0, 60);   // LA: the MT-32 tones of GS
  plan.parts[1] = part(2, 36);   // LA rhythm on channel 2: a drum channel, the CM-64 set
  plan.parts[2] = part(1, 62);   // PCM: as it stands
  plan.parts[9] = part(4, 64);   // GS melodic on channel 10: a melodic channel
  plan.parts[10] = part(5, 38);  // GS rhythm on channel 11: a drum channel
  plan.parts[11] = part(0, 65);
  plan.parts[11].notes.clear();  // plays nothing: no track, no setup
  plan.parts[11].controls.clear();
  plan.parts[0].name = "LA";
  SmfEvents smf = converted(plan, {});
  EXPECT_EQ(smf.header, "format 1, 6 tracks, 48 ticks");
  EXPECT_EQ(track_lines(smf, 0),
            (Lines{"0 meter 4/4", "0 tempo 500000", "0 sysex F0 7E 7F 09 01 F7",
                   "12 sysex F0 41 10 42 12 40 00 7F 00 41 F7",
                   "24 sysex F0 41 10 42 12 40 12 15 01 18 F7",
                   "26 sysex F0 41 10 42 12 40 10 15 00 1B F7",
                   "28 sysex F0 41 10 42 12 40 1A 15 01 10 F7", "960 end"}));
  EXPECT_EQ(track_lines(smf, 1), (Lines{"0 name LA", "72 control 0 127", "192 program 1",
                                        "192 on 60 100", "202 off 60", "240 end"}));
  EXPECT_EQ(track_lines(smf, 2),
            (Lines{"72 program 127", "192 program 1", "192 on 36 100", "202 off 36", "240 end"}));
  EXPECT_EQ(track_lines(smf, 3),
            (Lines{"192 program 1", "192 on 62 100", "202 off 62", "240 end"}));
  EXPECT_EQ(track_lines(smf, 4),
            (Lines{"192 program 1", "192 on 64 100", "202 off 64", "240 end"}));
  EXPECT_EQ(track_lines(smf, 5),
            (Lines{"192 program 1", "192 on 38 100", "202 off 38", "240 end"}));

  // Without the lead-in there is no time for the resets: the parts' selections come at once.
  ConversionOptions at_once;
  at_once.lead_in = false;
  SmfEvents quick = converted(plan, at_once);
  EXPECT_EQ(track_lines(quick, 0), (Lines{"0 meter 4/4", "0 tempo 500000", "768 end"}));
  EXPECT_EQ(track_lines(quick, 1), (Lines{"0 name LA", "0 control 0 127", "0 program 1",
                                          "0 on 60 100", "10 off 60", "48 end"}));
}

TEST(SongConversion, TheTempoFollowsItsBaseAndTheLastRecordOfATick) {
  struct Case {
    int base;
    std::vector<std::pair<int, int>> records;
    Lines tempo;
  } cases[] = {
      // 61, 72 and 91 of base 120 give 114, 135 and 170 quarter notes a minute.
      {120,
       {{48, 61}, {48, 72}, {48, 91}},
       {"0 tempo 526315", "240 tempo 444444", "288 tempo 352941"}},
      // A base of 60 halves it; 0 stands for 120.
      {60, {{0, 64}}, {"0 tempo 1000000"}},
      {0, {{0, 64}}, {"0 tempo 500000"}},
      // Records of no step give way to the next; an unchanged tempo is not written again; a
      // value past 0xFE ends the stream.
      {120,
       {{0, 10}, {96, 64}, {96, 64}, {0, 1}, {96, 254}, {96, 255}, {0, 64}},
       {"0 tempo 500000", "384 tempo 126050"}},
      // The result is kept within 1 to 480, and in what a tempo meta holds.
      {255, {{0, 200}}, {"0 tempo 125000"}},
      {120, {{96, 0}, {96, 64}}, {"0 tempo 16777215", "288 tempo 500000"}},
  };
  for (const Case& c : cases) {
    SongPlan plan;
    plan.base_tempo = c.base;
    plan.tempo = c.records;
    plan.parts = {PartPlan{"", 4, {note(60, 10, 48)}, {}}};
    Lines tempo;
    for (const std::string& line : track_lines(converted(plan, no_setup()), 0)) {
      if (line.find("tempo") != std::string::npos) tempo.push_back(line);
    }
    EXPECT_EQ(tempo, c.tempo) << c.base;
  }
}

TEST(SongConversion, WhatThePlayingPassesOverIsSaidPartByPart) {
  SongPlan plan;
  plan.transpose = 60;
  PartPlan odd;
  odd.notes = {note(60, 10, 12),      {0xFD, 10, 12, 0, 100, 0}, note(80, 10, 12),
               note(61, 10, 12, 200), tie(50, 10, 12),           note(62, 10, 12, 0)};
  odd.controls = {{0x90, 0, 60, 100}, control(7, 200), program(3)};
  PartPlan drums;
  drums.module = 5;
  drums.notes = {note(80, 10, 12)};  // a drum key, not transposed
  plan.parts = {odd, drums};
  plan.parts.resize(10);
  plan.parts[9] = drums;  // of a module not known, part 10 is the rhythm part
  plan.parts[9].module = 3;
  Lines warnings;
  SmfEvents smf = converted(plan, no_setup(), &warnings);
  EXPECT_EQ(warnings, (Lines{"part 10: module byte 3 is not understood; the part is played as the "
                             "rhythm part",
                             "part 1: 1 note record of no key passed over, 2 controller records "
                             "not understood passed over, 1 note transposed out of the keys left "
                             "out, 1 velocity above 127 taken as 127, 1 tie with no note to "
                             "continue passed over"}));
  EXPECT_EQ(track_lines(smf, 1), (Lines{"192 program 3", "192 on 120 100", "202 off 120",
                                        "228 on 121 127", "238 off 121", "264 end"}));
  EXPECT_EQ(track_lines(smf, 2), (Lines{"192 on 80 100", "202 off 80", "204 end"}));
  EXPECT_EQ(track_lines(smf, 3), (Lines{"192 on 80 100", "202 off 80", "204 end"}));
}

TEST(SongConversion, BalladesNoteStruckAgainAndItsRepeatedControllers) {
  SongPlan plan;
  plan.version = 1;
  PartPlan part;
  // Struck again while it sounds, a note ends and the new one lasts to the later of the two
  // ends; with flag 0x40 to the old end. Flags 0xC0 neither end nor start one.
  part.notes = {note(60, 96, 24),          note(60, 24, 48),          {62, 96, 24, 0, 100, 0},
                {62, 96, 48, 0, 90, 0x40}, {64, 10, 0, 0, 100, 0xC0}, note(65, 10, 48)};
  // A state the stream repeats goes out once.
  part.controls = {control(7, 100, 0), control(7, 100, 48), control(7, 90, 0), program(1, 0),
                   program(1, 0),      bend(8192, 0),       bend(8192)};
  plan.parts = {part};
  SmfEvents smf = converted(plan, no_setup());
  EXPECT_EQ(track_lines(smf, 1),
            (Lines{"192 control 7 100", "192 on 60 100", "216 off 60", "216 on 60 100",
                   "240 control 7 90", "240 program 1", "240 bend 8192", "264 on 62 100",
                   "288 off 60", "288 off 62", "288 on 62 90", "336 on 65 100", "346 off 65",
                   "360 off 62", "384 end"}));
}

TEST(SongConversion, APartOfNothingIsNoTrackAndASongOfNothingNoSmf) {
  SongPlan plan;
  plan.parts = {PartPlan{"Quiet", 4, {rest(48)}, {wait(48)}},
                PartPlan{"Plays", 4, {note(60, 4, 8)}, {}}};
  SmfEvents smf = converted(plan, no_setup());
  EXPECT_EQ(smf.header, "format 1, 2 tracks, 48 ticks");
  EXPECT_EQ(track_lines(smf, 1), (Lines{"0 name Plays", "192 on 60 100", "196 off 60", "200 end"}));
  plan.parts.pop_back();
  Song song;
  converter::Report report;
  std::string smf_bytes;
  const std::string file = sng_file(plan);
  ASSERT_TRUE(read_song(file, song, report));
  EXPECT_FALSE(convert_song(song, {}, smf_bytes, report));
  EXPECT_EQ(report.error, "no part of it plays anything");
}

TEST(SongConversion, ASongLongerThanAMidiFileCanSayIsRefusedSayingWhy) {
  // As many bars of 255/1 as a grid can hold: more ticks than lie between two events of an SMF.
  SongPlan plan;
  plan.version = 2;
  plan.bars.assign(6552, BarPlan{255 * 4 * kTimebase, 255, 1});
  plan.parts = {PartPlan{"", 4, {note(60, 4, 8)}, {}}};
  Song song;
  converter::Report report;
  std::string smf;
  const std::string file = sng_file(plan);
  ASSERT_TRUE(read_song(file, song, report)) << report.error;
  EXPECT_FALSE(convert_song(song, no_setup(), smf, report));
  EXPECT_EQ(report.error, "the conductor track holds events too far apart for a MIDI file");
}

}  // namespace
}  // namespace sng
