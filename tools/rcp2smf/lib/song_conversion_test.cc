/*
 * Builds songs from plans in memory, converts them and compares the SMF's events, listed as text,
 * and the warnings with what is expected. The cases cover the header's way into the conductor
 * track, values that are refused or replaced, and the control files a song names.
 */
#include "song_conversion.h"

#include <gtest/gtest.h>

#include "conversion_check.h"
#include "song_builder.h"

namespace rcp_testing {
namespace {

using Records = std::vector<std::string>;

TEST(SongConversion, TheConductorCarriesTheHeader) {
  SongPlan song;
  song.title = "  \x83\x65\x83\x58\x83\x67  ";
  song.memo_lines = {"memo", "", "\x82\xA0"};
  song.timebase = 0x1E0;  // 480, both bytes
  song.tempo = 150;
  song.numerator = 2;
  song.denominator = 2;
  song.key = 0x1B;  // 3 flats, minor
  TrackPlan t;
  t.name = "  Lead ";
  // Eight notes of 240 ticks make 1920, which is four quarters at timebase 480; the conductor's
  // end is expected at that tick.
  for (int i = 0; i < 8; ++i) t.events.push_back(note(60 + i, 240, 100, 100));  // one 2/2 measure
  t.events.push_back(measure_end());
  TrackPlan only_its_end;
  song.tracks = {t, only_its_end};
  for (const std::string& file : {rcp_file(song), g36_file(song)}) {
    Converted c = convert(file);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.listing.header, "format 1, timebase 480");
    ASSERT_EQ(c.listing.tracks.size(), 2u);  // the track of nothing is left out
    Records conductor = c.listing.tracks[0];
    // The title loses the blanks on both sides, as the track name does further down, unlike the
    // memo lines.
    Records expected = {"0: FF 03 | 83 65 83 58 83 67"};
    // The memo lines as they stand, blanks and all: twelve, as one is not blank.
    std::string blanks(file[0] == 'R' ? 28 : 30, ' ');
    auto text = [](const std::string& line) {
      std::string r = "0: FF 01 |";
      static const char kHex[] = "0123456789ABCDEF";
      for (unsigned char ch : line) r += std::string(" ") + kHex[ch >> 4] + kHex[ch & 15];
      return r;
    };
    expected.push_back(text("memo" + blanks.substr(4)));
    expected.push_back(text(blanks));
    expected.push_back(text("\x82\xA0" + blanks.substr(2)));
    for (int i = 3; i < 12; ++i) expected.push_back(text(blanks));
    // The denominator is written as a power of two, so 2/2 gives 02 01.
    expected.push_back("0: FF 58 | 02 01 18 08");
    // FD is -3 as a signed byte, for three flats; 01 marks minor.
    expected.push_back("0: FF 59 | FD 01");
    // Microseconds per quarter: 60,000,000 / 150 = 400,000, which is 06 1A 80 in hex.
    expected.push_back("0: FF 51 | 06 1A 80");
    expected.push_back("1920: end |");
    EXPECT_EQ(conductor, expected);
    EXPECT_EQ(c.listing.tracks[1][0], "0: FF 03 | 4C 65 61 64");
    EXPECT_TRUE(c.warnings.empty()) << c.warnings[0];
  }
}

TEST(SongConversion, WhatAnSmfCannotHoldIsRefused) {
  SongPlan no_timebase;
  no_timebase.timebase = 0;
  Converted c = convert(rcp_file(no_timebase));
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.error, "its timebase 0 cannot be written in a MIDI file");
  SongPlan no_tempo;
  // Unlike a zero timebase, a zero tempo does not stop the conversion: 120 takes its place, with a
  // warning.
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
  // The length is given because the literal holds a zero byte after its first 13 characters, where
  // a plain string would end.
  std::string gsd = std::string("COME ON MUSIC\0GS CONTROL 1.0", 28);
  // The smallest size is_control_file takes for a GSD.
  gsd.resize(0xA71, '\0');
  std::vector<std::string> asked;
  rcp::ControlFileReader reader = [&](const std::string& name) -> std::optional<std::string> {
    asked.push_back(name);
    if (name == "SC55.GSD") return gsd;
    return std::nullopt;
  };
  Converted c = convert(rcp_file(song), {}, reader);
  ASSERT_TRUE(c.ok) << c.error;
  // The GSD is asked for first although the plan sets the CM6 first: the order is that of
  // named_control_files.
  EXPECT_EQ(asked, (Records{"SC55.GSD", "MT32.CM6"}));
  EXPECT_EQ(c.warnings,
            (Records{"the settings of the control file SC55.GSD are not converted; the song is "
                     "converted without them",
                     "the control file MT32.CM6 that the song names is not beside it; the song is "
                     "converted without it"}));
  reader = [&](const std::string&) -> std::optional<std::string> { return "not one"; };
  EXPECT_TRUE(convert(rcp_file(song), {}, reader).warned("SC55.GSD is not the control file"));
  rcp::ConversionOptions without;
  // The reader still answers with bytes that are no control file, so a lookup made in spite of
  // this option would show as a warning.
  without.control_files = false;
  asked.clear();
  Converted quiet = convert(rcp_file(song), without, reader);
  EXPECT_TRUE(quiet.warnings.empty());
  EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace rcp_testing
