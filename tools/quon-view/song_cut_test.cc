/*
 * Checks song_from by cutting a song at a tick and comparing the SLG text of the result, line by
 * line, with the text expected. Songs are written as SLG, compiled to an SMF, cut, and turned back
 * to SLG by cut_at. The comparison thus covers positions, event order and the end of each track.
 */
#include "tools/quon-view/song_cut.h"

#include <gtest/gtest.h>

#include "tools/quon-view/test_songs.h"

namespace quon {

namespace {

std::string cut_at(const std::string& smf, uint32_t tick) {
  std::string out;
  Outcome cut = song_from(smf, tick, out);
  EXPECT_TRUE(cut.ok()) << cut.message();
  return slg_of(out);
}

TEST(SongCut, TheSongFromABarKeepsWhatSetsItUpAndMovesTheRest) {
  // From bar 3: the meter and tempo of bars 1 and 2 come first at the new start, then those of
  // bar 3; the notes of bars 1 and 2 are gone, but for the release of C5, which fell on bar 3.
  std::string text = cut_at(two_track_song(), 3840);
  // The cut takes 3840 off each later tick: A3 moves from 5280 to 1440, which is 2|1|000 in 3/4.
  // The end moves from 6720 to 2880, a bar line, and is written as beat 4 of bar 2.
  EXPECT_EQ(text,
            "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n"
            "@MTrk 1\r\n"
            "   1|1|000 @BEAT 4/4\r\n"
            "   1|1|000 @TEMPO 120\r\n"
            "   1|1|000 @BEAT 3/4\r\n"
            "   1|1|000 @TEMPO 90\r\n"
            "   1|1|000 @MARKER \"Song 2\"\r\n"
            "   2|4|000 @EOT\r\n"
            "@END\r\n\r\n"
            "@MTrk 2\r\n"
            "   1|1|000 @NAME \"\x83\x73\x83\x41\x83\x6D\"\r\n"
            "   1|1|000 01:ON C5 0\r\n"
            "   1|1|000 10:NOTE C2   100   0|120\r\n"
            "   1|2|000 10:NOTE C2   100   0|120\r\n"
            "   1|3|000 10:NOTE D2   100   0|120\r\n"
            "   2|1|000 01:NOTE A3    80   3|000\r\n"
            "   2|4|000 @EOT\r\n"
            "@END\r\n\r\n");
}

TEST(SongCut, SettingUpEventsKeepTheirOrderAndTextsAndNotesBeforeTheStartGo) {
  std::string smf = smf_of(
      "@MTrk 1\n"
      "1|1|000 @TEXT \"intro\"\n"
      "1|1|000 01:CC 101 0\n"
      "1|1|000 01:CC 100 0\n"
      "1|1|000 01:CC 6 12\n"
      "1|1|000 01:PROG 5\n"
      "1|2|000 @LYRIC \"la\"\n"
      "1|2|000 01:NOTE C4 100 0|240\n"
      "1|2|000 01:KEYPRESS C4 20\n"
      "1|3|000 @SYSEX F0 7E 7F 09 01 F7\n"
      "1|3|000 01:BEND 100\n"
      "1|4|000 01:CHPRESS 30\n"
      "1|4|000 @KEY Eb major\n"
      "2|1|000 01:NOTE D4 100 1|000\n"
      "2|2|000 @EOT\n"
      "@END\n");
  // The order of CC 101, 100 and 6 matters, because data entry (6) acts on the parameter that 101
  // and 100 have selected. The end moves from 2400 to 480, hence 1|2|000.
  EXPECT_EQ(cut_at(smf, 1920),
            "%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n"
            "@MTrk 1\r\n"
            "   1|1|000 @BEAT 4/4 default\r\n"
            "   1|1|000 @TEMPO 120 default\r\n"
            "   1|1|000 01:CC 101 0\r\n"
            "   1|1|000 01:CC 100 0\r\n"
            "   1|1|000 01:CC 6 12\r\n"
            "   1|1|000 01:PROG 5\r\n"
            "   1|1|000 @SYSEX F0 7E 7F 09 01 F7\r\n"
            "   1|1|000 01:BEND 100\r\n"
            "   1|1|000 01:CHPRESS 30\r\n"
            "   1|1|000 @KEY Eb major\r\n"
            "   1|1|000 01:NOTE D4   100   1|000\r\n"
            "   1|2|000 @EOT\r\n"
            "@END\r\n\r\n");
}

TEST(SongCut, FromTheStartTheSongIsUnchangedAndABrokenFileIsRefused) {
  std::string smf = two_track_song();
  EXPECT_EQ(cut_at(smf, 0), slg_of(smf));
  std::string out;
  // The 14 bytes of the header chunk and 8 of the track's own header leave only 8 bytes of events,
  // so the first track breaks off.
  EXPECT_FALSE(song_from(smf.substr(0, 30), 0, out).ok());
}

}  // namespace

}  // namespace quon
