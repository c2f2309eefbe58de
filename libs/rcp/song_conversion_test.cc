/*
 * Builds whole song files in memory, converts them and compares the resulting MIDI file's listing
 * and the warnings with what is expected. A test fills a plan, a builder turns it into the bytes
 * of an RCP, G36 or MCP file, and convert gives back the outcome. In a listing track 0 is the
 * conductor; the song's tracks come after it, or after the setup track where control files gave
 * one, which also moves the song's first tick.
 */
#include "libs/rcp/song_conversion.h"

#include <gtest/gtest.h>

#include <map>

#include "libs/rcp/tests/conversion_check.h"
#include "libs/rcp/tests/song_builder.h"

namespace rcp_testing {
namespace {

using Records = std::vector<std::string>;

TEST(SongConversion, TheConductorCarriesTheHeader) {
  SongPlan song;
  song.title = "  \x83\x65\x83\x58\x83\x67  ";
  song.memo_lines = {"memo", "", "\x82\xA0"};
  // A value above 255 is needed here: read_rcp joins the timebase from two bytes that lie apart,
  // 0x1C0 and 0x1E7, while read_g36 takes one 16-bit field.
  song.timebase = 0x1E0;  // 480, both bytes
  song.tempo = 150;
  song.numerator = 2;
  song.denominator = 2;
  song.key = 0x1B;  // 3 flats, minor
  TrackPlan t;
  t.name = "  Lead ";
  for (int i = 0; i < 8; ++i) t.events.push_back(note(60 + i, 240, 100, 100));  // one 2/2 measure
  t.events.push_back(measure_end());
  TrackPlan only_its_end;
  // The second track plays nothing but its end mark, and convert_song skips a track whose played
  // order has at most one record.
  song.tracks = {t, only_its_end};
  for (const std::string& file : {rcp_file(song), g36_file(song)}) {
    Converted c = convert(file);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.listing.header, "format 1, timebase 480");
    ASSERT_EQ(c.listing.tracks.size(), 2u);  // the track of nothing is left out
    Records conductor = c.listing.tracks[0];
    Records expected = {"0: FF 03 | 83 65 83 58 83 67"};
    // The memo lines as they stand, blanks and all: twelve, as one is not blank.
    std::string blanks(file[0] == 'R' ? 28 : 30, ' ');
    auto text = [](const std::string& line) {
      std::string r = "0: FF 01 |";
      static const char kHex[] = "0123456789ABCDEF";
      // The unsigned type matters: as a negative char, a Shift-JIS byte such as 0x82 would give an
      // index before the start of kHex.
      for (unsigned char ch : line) r += std::string(" ") + kHex[ch >> 4] + kHex[ch & 15];
      return r;
    };
    // As many blanks are dropped as the text has bytes, so the line keeps the full width of its
    // field.
    expected.push_back(text("memo" + blanks.substr(4)));
    expected.push_back(text(blanks));
    expected.push_back(text("\x82\xA0" + blanks.substr(2)));
    for (int i = 3; i < 12; ++i) expected.push_back(text(blanks));
    // The second byte is the power of two of the denominator, so 02 01 is 2/2. The eight notes
    // fill 8 * 240 = 1920 ticks, just one such measure, so no other meter follows.
    expected.push_back("0: FF 58 | 02 01 18 08");
    expected.push_back("0: FF 59 | FD 01");
    // 60000000 / 150 = 400000 microseconds a beat, 0x061A80. It stands last because convert_song
    // adds the tempo after the conductor's other events.
    expected.push_back("0: FF 51 | 06 1A 80");
    expected.push_back("1920: end |");
    EXPECT_EQ(conductor, expected);
    EXPECT_EQ(c.listing.tracks[1][0], "0: FF 03 | 4C 65 61 64");
    EXPECT_TRUE(c.warnings.empty()) << c.warnings[0];
  }
}

// Only the timebase is fatal: outside 1 to 0x7FFF convert_song fails before it plays any track
// out. A tempo of 0 is replaced by 120 with a warning.
TEST(SongConversion, WhatAnSmfCannotHoldIsRefused) {
  SongPlan no_timebase;
  no_timebase.timebase = 0;
  Converted c = convert(rcp_file(no_timebase));
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.error, "its timebase 0 cannot be written in a MIDI file");
  SongPlan no_tempo;
  no_tempo.tempo = 0;
  TrackPlan t;
  t.events = {note(60, 48, 10, 100)};
  no_tempo.tracks = {t};
  Converted slow = convert(rcp_file(no_tempo));
  ASSERT_TRUE(slow.ok) << slow.error;
  EXPECT_EQ(tempos(slow), (Records{"0: 120"}));
  EXPECT_TRUE(slow.warned("the header's tempo is 0; 120 is taken"));
}

TEST(SongConversion, ControlFilesTheSongNames) {
  SongPlan song;
  song.cm6 = "MT32.CM6";
  song.gsd = "SC55.GSD";
  TrackPlan t;
  t.events = {note(60, 48, 10, 100)};
  song.tracks = {t};
  McpPlan old_song;
  // read_mcp joins a name of up to six bytes and an extension of three with a point, so the name
  // asked for below checks that joining too.
  old_song.mtd = "SOUND.MTD";
  old_song.tracks[1] = {note(60, 48, 10, 100)};
  std::string mtd = blank_cm6(false).substr(0, 0x4FE0);
  const std::string missing_cm6 =
      "the control file MT32.CM6 that the song names is not beside it; the song is converted "
      "without it";
  // `files` is what lies beside the song, `asked` the names in the order they must be requested,
  // and `setup` whether any file yields messages. One usable file is enough for a setup measure,
  // which at timebase 48 in 4/4 is 4 * 48 = 192 ticks long and so puts the first note at 192.
  struct Case {
    std::string file;
    std::map<std::string, std::string> files;
    bool control_files;
    Records asked;
    Records warnings;
    bool setup;
    std::string first_note;
  } cases[] = {
      {rcp_file(song),
       {{"SC55.GSD", blank_gsd()}},
       true,
       {"SC55.GSD", "MT32.CM6"},
       {missing_cm6},
       true,
       "192: 90 3C 64"},
      {rcp_file(song),
       {{"SC55.GSD", "not one"}},
       true,
       {"SC55.GSD", "MT32.CM6"},
       {"SC55.GSD is not the control file the song names; it is left out", missing_cm6},
       false,
       "0: 90 3C 64"},
      {rcp_file(song), {{"SC55.GSD", blank_gsd()}}, false, {}, {}, false, "0: 90 3C 64"},
      // A CM6 file where the song names a GS file is not taken for one.
      {rcp_file(song),
       {{"SC55.GSD", blank_cm6(true)}, {"MT32.CM6", blank_cm6(true)}},
       true,
       {"SC55.GSD", "MT32.CM6"},
       {"SC55.GSD is not the control file the song names; it is left out"},
       true,
       "192: 90 3C 64"},
      {mcp_file(old_song),
       {{"SOUND.MTD", mtd}},
       true,
       {"SOUND.MTD"},
       {"the settings of the control file SOUND.MTD are not converted; the song is converted "
        "without them"},
       false,
       "0: 90 3C 64"},
  };
  for (const Case& c : cases) {
    Records asked;
    // Noting the names also proves that with control_files off nothing is asked for; nullopt
    // stands for a file that is not there.
    rcp::ControlFileReader reader = [&](const std::string& name) -> std::optional<std::string> {
      asked.push_back(name);
      auto found = c.files.find(name);
      if (found == c.files.end()) return std::nullopt;
      return found->second;
    };
    rcp::ConversionOptions options;
    options.control_files = c.control_files;
    Converted converted = convert(c.file, options, reader);
    ASSERT_TRUE(converted.ok) << converted.error;
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(converted.warnings, c.warnings);
    ASSERT_EQ(converted.listing.tracks.size(), c.setup ? 3u : 2u);
    EXPECT_EQ(converted.events(c.setup ? 2 : 1)[0], c.first_note);
  }
}

// The loop without end plays twice by default: note 62 sounds at 192 and 384, its last pass ends
// at 576, and note 64 follows up to 768.
TEST(SongConversion, ALoopWithoutEndPlaysTheLoopsAskedOrEndsFadedOut) {
  SongPlan song;
  TrackPlan t;
  t.events = {note(60, 192, 192, 100), measure_end(), loop_start(),
              note(62, 192, 192, 100), measure_end(), loop_end(0),
              note(64, 192, 192, 100), measure_end()};
  song.tracks = {t};
  const Records played = {"0: 90 3C 64",   "192: 90 3C 00", "192: 90 3E 64", "384: 90 3E 00",
                          "384: 90 3E 64", "576: 90 3E 00", "576: 90 40 64", "768: 90 40 00"};
  Converted plain = convert(rcp_file(song));
  ASSERT_TRUE(plain.ok) << plain.error;
  EXPECT_EQ(plain.events(1), played);
  // Faded over its last bar: the song ends with the second pass, the expression falling a step a
  // 16th note from 127 to nothing, and set back at the end; the tempo stops there too.
  rcp::ConversionOptions faded_options;
  faded_options.fade_bars = 1;
  Converted faded = convert(rcp_file(song), faded_options);
  ASSERT_TRUE(faded.ok) << faded.error;
  // Only the events before the fade are taken over as they are; those at 384 must come after the
  // first expression value, so the loop below puts them in.
  Records expected(played.begin(), played.begin() + 3);
  // The bar from 384 to 576 has 16 steps of 12 ticks. The value is rounded down: 127 at 384, 127 *
  // 180 / 192 = 119 at 396, and 7 at 564, the last step.
  for (int tick = 384; tick < 576; tick += 12) {
    char step[32];
    snprintf(step, sizeof step, "%d: B0 0B %02X", tick, 127 * (576 - tick) / 192);
    expected.push_back(step);
    if (tick == 384) expected.insert(expected.end(), {"384: 90 3E 00", "384: 90 3E 64"});
  }
  // Note 64 would start at 576, where the song now ends, so only the note off and the restored
  // expression remain.
  expected.insert(expected.end(), {"576: 90 3E 00", "576: B0 0B 7F"});
  EXPECT_EQ(faded.events(1), expected);
  EXPECT_EQ(faded.listing.tracks[1].back(), "576: end |");
  EXPECT_EQ(faded.listing.tracks[0].back(), "576: end |");
  EXPECT_TRUE(faded.warnings.empty());
  // Three passes, and without a loop without end nothing changes but a warning.
  rcp::ConversionOptions three;
  // A third pass puts note 62 at 576, where two passes have note 64.
  three.limits.endless_passes = 3;
  Converted longer = convert(rcp_file(song), three);
  EXPECT_EQ(longer.events(1)[5], "576: 90 3E 00");
  EXPECT_EQ(longer.events(1)[6], "576: 90 3E 64");
  // Two counted passes play the same notes as before, but such a loop gives no endless end to fade
  // towards, so the song keeps its full length.
  song.tracks[0].events[5] = loop_end(2);
  Converted counted = convert(rcp_file(song), faded_options);
  EXPECT_EQ(counted.events(1), played);
  EXPECT_EQ(counted.warnings,
            (std::vector<std::string>{"it has no loop without end, so --fade changes nothing"}));
}

}  // namespace
}  // namespace rcp_testing
