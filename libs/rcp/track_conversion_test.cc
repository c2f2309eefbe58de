/*
 * Builds small songs in memory, converts each one and compares the outcome as text: a tick, a
 * colon, then the bytes in hex, so key 60 struck at velocity 100 reads "0: 90 3C 64". Track 0 of
 * the result is the conductor, and the converted tracks follow from 1. A step moves the clock on
 * to the next record and a gate sets the release, so a note normally ends at the sum of the steps
 * before it plus its gate. events() passes over port metas and the end line, which listing.tracks
 * still holds. Something left out shows as a missing event, often with a warning, while ok stays
 * true.
 */
#include "libs/rcp/track_conversion.h"

#include <gtest/gtest.h>

#include "libs/rcp/tests/conversion_check.h"
#include "libs/rcp/tests/song_builder.h"
#include "libs/slg/tests/test_support.h"

namespace rcp_testing {
namespace {

using Records = std::vector<std::string>;

// Channel 0 is the first channel, so with the default the expected status bytes end in 0: 90 for a
// note, C0 for a program.
SongPlan one_track(const std::vector<Event>& events, int channel = 0) {
  SongPlan song;
  TrackPlan t;
  t.channel = channel;
  t.events = events;
  song.tracks = {t};
  return song;
}

// The events of the one track of a song with these records (see Converted::events).
Records track_events(const SongPlan& song) {
  Converted c = convert(rcp_file(song));
  // EXPECT, not ASSERT: gtest's ASSERT macros return without a value and do not compile in a
  // function that returns one. After a failure the caller's comparison still runs.
  EXPECT_TRUE(c.ok) << c.error;
  return c.events(1);
}

// In the first case key 60 starts at 0 with gate 48 and is struck again at 12 with gate 12. Its
// release moves from 48 to 12 + 12 = 24, and neither a second note on nor the velocity 80 is sent.
// Key 62 then starts at 12 + 24 = 36.
TEST(TrackConversion, NotesByStepAndGate) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    Records notes;
  } cases[] = {
      {"a key struck again while it sounds sounds on, to the new gate",
       {note(60, 12, 48, 100), note(60, 24, 12, 80), note(62, 12, 10, 90)},
       {"0: 90 3C 64", "24: 90 3C 00", "36: 90 3E 5A", "46: 90 3E 00"}},
      {"a gate as long as the step ends before the same key starts again",
       {note(60, 12, 12, 100), note(60, 12, 12, 100)},
       {"0: 90 3C 64", "12: 90 3C 00", "12: 90 3C 64", "24: 90 3C 00"}},
      {"gate 0 and velocity 0 play nothing and leave a sounding key alone",
       {note(60, 12, 30, 100), note(60, 12, 0, 100), note(62, 12, 10, 0), note(64, 12, 6, 1)},
       {"0: 90 3C 64", "30: 90 3C 00", "36: 90 40 01", "42: 90 40 00"}},
      {"at the track's end every sounding note is released at its gate",
       {note(60, 0, 100, 100), note(64, 10, 30, 100), track_end()},
       {"0: 90 3C 64", "0: 90 40 64", "30: 90 40 00", "100: 90 3C 00"}},
      {"a velocity above 127 plays as 127",
       {note(60, 12, 10, 200)},
       {"0: 90 3C 7F", "10: 90 3C 00"}},
  };
  // Whole lists are compared, so the order within a tick counts too: when a gate ends just as the
  // same key starts again, the release at 12 must come before the new strike, or it would silence
  // it.
  for (const Case& c : cases) {
    EXPECT_EQ(track_events(one_track(c.events)), c.notes) << c.what;
  }
}

// The steps bring the track only to tick 48, but the note sounds for 200, so the end must wait for
// the release.
TEST(TrackConversion, TheTrackEndsWhereItsLastNoteEnds) {
  Converted c = convert(rcp_file(one_track({note(60, 48, 200, 100), measure_end()})));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.listing.tracks[1].back(), "200: end |");
  EXPECT_EQ(c.listing.tracks[0].back(), "200: end |");  // the conductor with the longest
}

// Strikes at 0, 12 and 24 merge into one note that keeps the first velocity and ends at 24 + 6 =
// 30. The same gates in an RCP track release the key at 12 and strike it again, as
// NotesByStepAndGate expects, so the rule depends on the format.
TEST(TrackConversion, MCPHoldsANoteWhoseGateEqualsItsStep) {
  McpPlan plan;
  plan.tracks[1] = {note(60, 12, 12, 100), note(60, 12, 12, 90), note(60, 12, 6, 80)};
  Converted c = convert(mcp_file(plan));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.events(1), (Records{"0: 90 3C 64", "30: 90 3C 00"}));
}

TEST(TrackConversion, MCPUserProgramsAndRolandParameters) {
  McpPlan plan;
  // E0: a program of the 192 (its patch memory is sent only with the control file); E7 and E6
  // set the Roland base and device that E8 sends to.
  plan.tracks[1] = {command(0xE0, 0, 130), command(0xE0, 0, 192), command(0xE7, 0, 0x05, 0x02),
                    command(0xE6, 0, 0x10, 0x16), command(0xE8, 0, 0x01, 0x40)};
  Converted c = convert(mcp_file(plan));
  ASSERT_TRUE(c.ok) << c.error;
  // Program 130 goes out as 130 - 128 = 2. The exclusive's 38 is a checksum over address and data:
  // 05 + 02 + 01 + 40 is 48 hex, or 72, and 128 - 72 = 56 is 38 hex.
  EXPECT_EQ(c.events(1), (Records{"0: C0 02", "0: F0 | 41 10 16 12 05 02 01 40 38 F7"}));
  EXPECT_EQ(c.warnings, (Records{"track 1: a user program above 191 is left out"}));
}

// The low seven bits of the key byte are a signed shift, added to the play bias: 0x74 is 116 - 128
// = -12, so with bias 2 key 60 becomes 50, or 32 hex. Bit 7 switches both shifts off, which is why
// 0x80 and 0x8C leave the key at 3C.
TEST(TrackConversion, KeyAndPlayBiasMoveNotesButNotOnRhythmTracks) {
  struct Case {
    int key_byte;
    int play_bias;
    std::string first_note;
  } cases[] = {
      {0x00, 0, "0: 90 3C 64"}, {0x0C, 0, "0: 90 48 64"},
      {0x74, 2, "0: 90 32 64"}, {0x40, 0, "0: 90 7C 64"},  // 0x40 is -64: out of the keys, left out
      {0x80, 5, "0: 90 3C 64"}, {0x8C, -7, "0: 90 3C 64"},
  };
  for (const Case& c : cases) {
    // The second note, key 124, is there for the largest downward shift: 124 - 64 = 60 is still a
    // key, while 60 - 64 = -4 is not.
    SongPlan song = one_track({note(60, 12, 10, 100), note(124, 12, 10, 100)});
    song.tracks[0].key = c.key_byte;
    song.play_bias = c.play_bias;
    Converted converted = convert(rcp_file(song));
    ASSERT_TRUE(converted.ok) << converted.error;
    Records notes = converted.events(1);
    // Stops the test before notes[0] would be read from an empty list.
    ASSERT_FALSE(notes.empty()) << c.key_byte;
    if (c.key_byte == 0x40) {
      // Only the strike and the release of the second note remain.
      EXPECT_EQ(notes.size(), 2u);
      EXPECT_TRUE(converted.warned("track 1: a note moved out of the keys"));
      continue;
    }
    EXPECT_EQ(notes[0], c.first_note) << c.key_byte;
  }
}

// The shift is added to strikes and releases alike, so a later start keeps each note's length.
TEST(TrackConversion, TheTickShiftMovesTheTrackAndNothingBeforeTheStart) {
  SongPlan later = one_track({note(60, 12, 10, 100)});
  later.tracks[0].step_shift = 5;
  EXPECT_EQ(track_events(later), (Records{"5: 90 3C 64", "15: 90 3C 00"}));
  SongPlan earlier = one_track({note(60, 3, 10, 100), note(62, 12, 10, 100)});
  earlier.tracks[0].step_shift = 0xFB;  // -5
  Converted c = convert(rcp_file(earlier));
  ASSERT_TRUE(c.ok) << c.error;
  // Shifted by -5, the strikes at 0 and 3 would fall at -5 and -2, and both are held at 0. The
  // releases at 10 and 13 land on 5 and 8, so the held notes get shorter. Only the two strikes
  // count in the warning.
  EXPECT_EQ(c.events(1), (Records{"0: 90 3C 64", "0: 90 3E 64", "5: 90 3C 00", "8: 90 3E 00"}));
  EXPECT_TRUE(c.warned("track 1: its tick shift (ST+ -5) moves 2 events before the start"));
}

TEST(TrackConversion, ChannelsAndPorts) {
  SongPlan song;
  TrackPlan a, b, off;
  a.channel = 0x02;
  // The track's channel byte counts from 0 but a channel change counts from 1: 20 means index 19,
  // or 13 hex, which is port 1 with status 93. A change to 0 takes the track off its channel, so
  // key 62 is not heard.
  a.events = {note(60, 12, 10, 100), command(rcp::kChannelChange, 0, 20), note(61, 12, 10, 100),
              command(rcp::kChannelChange, 0, 0), note(62, 12, 10, 100)};
  b.channel = 0x13;  // port B, channel 4
  b.events = {note(60, 12, 10, 100)};
  off.channel = 0xFF;
  // The silent note still takes its 12 ticks, which puts the exclusive at tick 12. Its data is
  // gathered from the F7 records that follow and stops at the F7 data byte.
  off.events = {note(60, 12, 10, 100), command(rcp::kControlChange, 0, 7, 100),
                command(0x98, 0, 0, 0), command(0xF7, 0, 0x41, 0x10), command(0xF7, 0, 0xF7, 0xF7)};
  song.tracks = {a, b, off};
  Converted c = convert(rcp_file(song));
  ASSERT_TRUE(c.ok) << c.error;
  // The tracks lie on two ports: each names its own at the start, and a change of port mid-track.
  EXPECT_EQ(c.listing.tracks[1][0], "0: FF 21 | 00");
  // Index 3 follows the port meta, the strike and the release. The new port has to be named before
  // the note at 12 that uses it.
  EXPECT_EQ(c.listing.tracks[1][3], "12: FF 21 | 01");
  EXPECT_EQ(c.events(1), (Records{"0: 92 3C 64", "10: 92 3C 00", "12: 93 3D 64", "22: 93 3D 00"}));
  EXPECT_EQ(c.listing.tracks[2][0], "0: FF 21 | 01");
  EXPECT_EQ(c.events(2), (Records{"0: 93 3C 64", "10: 93 3C 00"}));
  // A track on no channel plays no notes and no channel messages; its exclusives are sent.
  EXPECT_EQ(c.events(3), (Records{"12: F0 | 41 10 F7"}));
}

// The second strike falls at 6 + 6 = 12, before the first note's gate of 20 is over. The first
// note is released there with status 90, since a release sent as 94 would leave it hanging on the
// old channel.
TEST(TrackConversion, ANoteSoundingAcrossAChannelChangeEndsOnItsOwnChannel) {
  EXPECT_EQ(track_events(one_track(
                {note(60, 6, 20, 100), command(rcp::kChannelChange, 6, 5), note(60, 12, 10, 100)})),
            (Records{"0: 90 3C 64", "12: 90 3C 00", "12: 94 3C 64", "22: 94 3C 00"}));
}

// Leaving a track out closes the gap: the playing track moves up to index 1 and the list holds two
// tracks, conductor included. A tempo value of 128 is a scale of 128/64, so the kept track doubles
// 120 to 240.
TEST(TrackConversion, AMutedTrackIsLeftOutUnlessKept) {
  SongPlan song;
  TrackPlan muted, playing;
  muted.muted = true;
  muted.name = "Muted";
  muted.events = {command(rcp::kTempoChange, 0, 128), note(60, 12, 10, 100)};
  playing.name = "Playing";
  playing.events = {note(64, 12, 10, 100)};
  song.tracks = {muted, playing};
  Converted left_out = convert(rcp_file(song));
  ASSERT_TRUE(left_out.ok) << left_out.error;
  ASSERT_EQ(left_out.listing.tracks.size(), 2u);
  EXPECT_EQ(left_out.listing.tracks[1][0], "0: FF 03 | 50 6C 61 79 69 6E 67");
  EXPECT_EQ(tempos(left_out), (Records{"0: 120"}));  // its tempo change goes with it
  rcp::ConversionOptions keep;
  keep.keep_muted = true;
  Converted kept = convert(rcp_file(song), keep);
  ASSERT_TRUE(kept.ok) << kept.error;
  ASSERT_EQ(kept.listing.tracks.size(), 3u);
  EXPECT_EQ(kept.listing.tracks[1][0], "0: FF 03 | 4D 75 74 65 64");
  EXPECT_EQ(tempos(kept), (Records{"0: 120", "0: 240"}));
}

// Each command has a step of 6, so the note after it must start at 6 and end at 16, even when the
// command itself is not sent. The bank commands carry the program first and the bank second, but
// the bank goes out first so that it applies to that program.
TEST(TrackConversion, ChannelCommands) {
  struct Case {
    Event command;
    Records events;
  } cases[] = {
      {command(rcp::kChannelPressure, 6, 50), {"0: D0 32"}},
      {command(rcp::kControlChange, 6, 7, 100), {"0: B0 07 64"}},
      {command(rcp::kProgramChange, 6, 19), {"0: C0 13"}},
      {command(rcp::kPolyPressure, 6, 60, 30), {"0: A0 3C 1E"}},
      {command(rcp::kPitchBend, 6, 0x10, 0x48), {"0: E0 10 48"}},
      {command(rcp::kBankHighProgram, 6, 5, 8), {"0: B0 00 08", "0: C0 05"}},
      {command(rcp::kBankLowProgram, 6, 5, 3), {"0: B0 20 03", "0: C0 05"}},
      // A value past 127 cannot be sent: the command is left out, its step still counts.
      {command(rcp::kControlChange, 6, 7, 200), {}},
  };
  for (const Case& c : cases) {
    Records expected = c.events;
    expected.push_back("6: 90 3C 64");
    expected.push_back("16: 90 3C 00");
    EXPECT_EQ(track_events(one_track({c.command, note(60, 12, 10, 100)})), expected)
        << std::hex << c.command.command;
  }
}

TEST(TrackConversion, ExclusivesAndParameterShortcuts) {
  SongPlan song;
  // Bytes from 0x80 up are placeholders: 0x80 and 0x81 take the command's two values, 0x82 the
  // channel, 0x83 starts the checksum and 0x84 inserts it. For 40 00 11 22 the sum is 115, and 128
  // - 115 = 13 gives the 0D.
  song.user_exclusives[0] = {" GS reverb ", slg_testing::bytes({0x41, 0x10, 0x42, 0x12, 0x83, 0x40,
                                                                0x00, 0x80, 0x81, 0x84})};
  song.user_exclusives[1] = {"",
                             slg_testing::bytes({0x41, 0x10, 0x42, 0x12, 0x40, 0x82, 0x15, 0x00})};
  struct Case {
    std::vector<Event> events;
    Records expected;
  } cases[] = {
      {{command(0x90, 0, 0x11, 0x22)},
       {"0: FF 01 | 47 53 20 72 65 76 65 72 62", "0: F0 | 41 10 42 12 40 00 11 22 0D F7"}},
      {{command(0x91, 0, 0, 0)}, {"0: F0 | 41 10 42 12 40 02 15 00 F7"}},
      // The track's own exclusive: its data in the continuation records, up to an F7.
      {{command(0x98, 0, 0x05, 0x7F), command(0xF7, 0, 0x41, 0x10), command(0xF7, 0, 0x83, 0x80),
        command(0xF7, 0, 0x81, 0x84), command(0xF7, 0, 0xF7, 0x33)},
       {"0: F0 | 41 10 05 7F 7C F7"}},
      // Roland: the defaults, then a base address and a device of the track's own.
      {{command(rcp::kRolandParameter, 0, 0x30, 0x05), command(rcp::kRolandBase, 0, 0x40, 0x01),
        command(rcp::kRolandDevice, 0, 0x10, 0x42), command(rcp::kRolandParameter, 0, 0x30, 0x05)},
       {"0: F0 | 41 10 16 12 00 10 30 05 3B F7", "0: F0 | 41 10 42 12 40 01 30 05 0A F7"}},
      // Yamaha: D2 with a checksum, D3 without.
      {{command(rcp::kYamahaBase, 0, 0x08, 0x00), command(rcp::kYamahaParameter, 0, 0x07, 0x40),
        command(rcp::kYamahaParameterPlain, 0, 0x07, 0x40)},
       {"0: F0 | 43 10 4C 08 00 07 40 31 F7", "0: F0 | 43 10 4C 08 00 07 40 F7"}},
      {{command(0xC1, 0, 0x85, 0x63)}, {"0: F0 | 43 12 01 05 63 F7"}},
      {{command(rcp::kMks7, 0, 0x10, 0x20)}, {"0: F0 | 41 32 02 10 20 F7"}},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case shares the two user exclusives but none of the tracks.
    SongPlan s = song;
    TrackPlan t;
    t.channel = 2;
    t.events = c.events;
    s.tracks = {t};
    Converted converted = convert(rcp_file(s));
    ASSERT_TRUE(converted.ok) << converted.error;
    EXPECT_EQ(converted.events(1), c.expected) << c.expected[0];
    // The message is built only when the check fails, so warnings[0] is never read from an empty
    // list.
    EXPECT_TRUE(converted.warnings.empty()) << converted.warnings[0];
  }
}

// The four commands fail in different ways: a byte that is neither data nor a known placeholder, a
// channel placeholder on a track without a channel, an undefined exclusive, and a track exclusive
// with no continuation records. The names of the first two are still sent as texts. The warnings
// are expected in alphabetical order, so that of 0x98, the last command, comes first.
TEST(TrackConversion, ExclusivesThatCannotBeMadeAreLeftOutWithAWarning) {
  SongPlan song;
  song.user_exclusives[0] = {"bad", "\x41\x85\x42"};
  song.user_exclusives[1] = {"channel", "\x41\x10\x82"};
  TrackPlan t;
  t.channel = 0xFF;
  t.events = {command(0x90), command(0x91), command(0x92), command(0x98)};
  song.tracks = {t};
  Converted c = convert(rcp_file(song));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.events(1), (Records{"0: FF 01 | 62 61 64", "0: FF 01 | 63 68 61 6E 6E 65 6C"}));
  EXPECT_EQ(
      c.warnings,
      (Records{"track 1: a track exclusive without data is left out",
               "track 1: user exclusive 1 holds a byte that is no data and is left out",
               "track 1: user exclusive 2 names the channel of a track on none and is left out",
               "track 1: user exclusive 3 holds no data and is left out"}));
}

TEST(TrackConversion, TextsKeysAndCuesGoWhereTheyBelong) {
  // The outer spaces are trimmed, while the two bytes that are not ASCII pass through unchanged.
  std::vector<Event> events = rcp_comment(" \x82\xA0 comment ");
  events.push_back(command(rcp::kKeySignature, 0x19));  // its key is its step field: step 0
  events.push_back(note(60, 24, 10, 100));
  events.push_back(command(rcp::kKeyScan, 0, 23));
  events.push_back(command(rcp::kExternalCommand, 0, 1));
  events.push_back(command(0xF7, 0, 'G', 'O'));
  events.push_back(command(0xF7, 0, 0xF7, 0xF7));
  events.push_back(command(0xC4, 12));  // not known: passed over without its step
  events.push_back(note(62, 12, 10, 100));
  Converted c = convert(rcp_file(one_track(events)));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.events(1), (Records{"0: FF 01 | 82 A0 20 63 6F 6D 6D 65 6E 74", "0: 90 3C 64",
                                  "10: 90 3C 00", "24: 90 3E 64", "34: 90 3E 00"}));
  // The conductor holds other events too, so each meta is searched for instead of compared by
  // position. Key 0x19 is minor (bit 4) with 9 below it, the first of the flats: one flat is -1,
  // written as FF, and 01 stands for minor.
  Records conductor = c.events(0);
  EXPECT_NE(std::find(conductor.begin(), conductor.end(), "0: FF 59 | FF 01"), conductor.end());
  EXPECT_NE(std::find(conductor.begin(), conductor.end(),
                      "24: FF 07 | 4B 65 79 53 63 61 6E 3A 20 53 74 6F 70 20 70 6C 61 79 69 6E 67"),
            conductor.end());
  EXPECT_NE(std::find(conductor.begin(), conductor.end(), "24: FF 07 | 52 55 4E 3A 20 47 4F"),
            conductor.end());
  EXPECT_EQ(c.warnings, (Records{"track 1: command 0xC4 is not known; passed over"}));
}

}  // namespace
}  // namespace rcp_testing
