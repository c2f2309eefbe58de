/*
 * Converts small ESEQ songs built in memory and checks the result event by event, along with its
 * warnings and errors. One song is laid out behind several headers and must come out the same
 * apart from its title, which expect_piano_song checks. A second, damaged song shows how reading
 * recovers and when a cut file is refused. Events are compared as text, the tick first and the
 * bytes in hex.
 */
#include "libs/mm2/eseq_conversion.h"

#include <gtest/gtest.h>

#include "libs/mm2/tests/conversion_check.h"
#include "libs/mm2/tests/song_builders.h"

namespace mm2 {
namespace {

using mm2_testing::convert;
using mm2_testing::Converted;
using mm2_testing::eseq_bar;
using mm2_testing::eseq_delay;
using mm2_testing::eseq_file;
using mm2_testing::eseq_message;
using mm2_testing::eseq_prefix;
using mm2_testing::eseq_tempo;
using mm2_testing::EseqPlan;
using Events = std::vector<std::string>;

// The delays of 384, 100 and 1000 put the events at 0, 384, 484 and 1484. The first exclusive
// comes before any channel prefix and the second after one, so that both routes are taken. The
// volume of 0 before the first note is what draws the warning.
EseqPlan piano_song() {
  EseqPlan song;
  song.title = "Spring";
  song.stream = eseq_bar(4, 2) + eseq_message(0xB0, 7, 0) + eseq_message(0xC0, 0) +
                eseq_message(0x90, 60, 64) + eseq_delay(384) + eseq_message(0x80, 60, 64) +
                eseq_delay(100) + eseq_tempo(500) + eseq_message(0x91, 64, 80) + eseq_delay(1000) +
                eseq_message(0x91, 64, 0) + std::string("\xF0\x43\x10\x4C\x00\x00\x7E\x00\xF7", 9) +
                eseq_prefix(1) + std::string("\xF0\x41\x10\x42\x12\x40\x00\x7F\x00\x41\xF7", 11) +
                eseq_bar(3, 2);
  return song;
}

// Tracks come in the order conductor, exclusives without a channel, then the two channels that
// play, hence four.
void expect_piano_song(const Converted& c, bool titled) {
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.listing.header, "format 1, timebase 384");
  ASSERT_EQ(c.listing.tracks.size(), 4u);
  EXPECT_EQ(c.name(0), titled ? "Spring" : "");
  // 120 beats a minute from the header's byte (91 + 29), then half of it from the factor.
  EXPECT_EQ(c.events(0), (Events{"0: FF 58 | 04 02 18 08", "0: FF 51 | 07 A1 20",
                                 "484: FF 51 | 0F 42 40", "1484: FF 58 | 03 02 18 08"}));
  EXPECT_EQ(c.events(1), (Events{"1484: F0 | 43 10 4C 00 00 7E 00 F7"}));
  EXPECT_EQ(c.events(2), (Events{"0: B0 07 00", "0: C0 00", "0: 90 3C 40", "384: 80 3C 40"}));
  EXPECT_EQ(c.events(3), (Events{"484: 91 40 50", "1484: 91 40 00", "1484: FF 20 | 01",
                                 "1484: F0 | 41 10 42 12 40 00 7F 00 41 F7"}));
  // The channel's last event is at 384, yet its track runs to the song's end.
  EXPECT_EQ(c.listing.tracks[2].back(), "1484: end |");
  EXPECT_TRUE(c.warned("channel 1: the volume starts at 0, which keeps a GM module silent"));
}

TEST(EseqConversion, BothHeaderVariantsPlayEventByEvent) {
  EseqPlan normal = piano_song();
  Converted c = convert(eseq_file(normal));
  expect_piano_song(c, true);
  // This is the volume warning, which expect_piano_song has already matched; the header itself
  // gives none.
  EXPECT_EQ(c.warnings.size(), 1u);
  EseqPlan second = piano_song();
  second.second_variant = true;
  Converted s = convert(eseq_file(second));
  expect_piano_song(s, true);
  // The variant changes where the stream lies, not what it plays, so the files match byte for
  // byte.
  EXPECT_EQ(s.smf, c.smf);
}

TEST(EseqConversion, TheOtherReadingsOfTheStreamStartAreCheckedAgainstTheLength) {
  EseqPlan untitled = piano_song();
  untitled.stream_at = 0x57;
  untitled.pad_to = 0;  // the file ends with its stream, as such files do
  expect_piano_song(convert(eseq_file(untitled)), false);
  EseqPlan long_header = piano_song();
  long_header.stream_at = 0x7C;
  expect_piano_song(convert(eseq_file(long_header)), true);
  // A length that ends nowhere: read from 0x77 up to the end mark.
  EseqPlan wrong = piano_song();
  wrong.length_field = 5;
  Converted c = convert(eseq_file(wrong));
  expect_piano_song(c, true);
  EXPECT_TRUE(c.warned("the stream length in its header (5 bytes) does not end at an end mark"));
}

TEST(EseqConversion, ACutOrBrokenStreamIsPlayedAsFarAsItIsWhole) {
  EseqPlan song;
  // 90 3E is broken off by the next status byte, 45 and FA stand where a message should begin, and
  // the exclusive is broken by a 90 that starts a note of its own. That note plays at 144, which
  // is 96 + 48.
  song.stream = eseq_message(0x90, 60, 64) + eseq_delay(96) + eseq_message(0x90, 60, 0) +
                std::string("\x90\x3E", 2) + eseq_message(0x90, 64, 64) + std::string("\x45") +
                std::string("\xFA") + eseq_delay(48) + std::string("\xF0\x43\x10\x90\x40\x40", 6) +
                eseq_message(0x90, 64, 0);
  Converted c = convert(eseq_file(song));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.events(1), (Events{"0: 90 3C 40", "96: 90 3C 00", "96: 90 40 40", "144: 90 40 40",
                                 "144: 90 40 00"}));
  EXPECT_TRUE(c.warned("the stream: a message broken by a status byte is left out"));
  EXPECT_TRUE(c.warned("the stream: a data byte where a message should begin is passed over"));
  EXPECT_TRUE(c.warned("the stream: the byte 0xFA is not known; passed over"));
  EXPECT_TRUE(c.warned("the stream: an exclusive without its end byte F7 is left out"));
  // Cut in a message: what came before plays.
  std::string file = eseq_file(song);
  // Cut here, the message that ends the note has its status and key but not its velocity. The note
  // begun at 0 is therefore closed at 96 by the converter, with an 80 message.
  const size_t cut = file.find(std::string("\x90\x3C\x00", 3)) + 2;
  Converted cut_song = convert(file.substr(0, cut));
  ASSERT_TRUE(cut_song.ok) << cut_song.error;
  EXPECT_EQ(cut_song.events(1), (Events{"0: 90 3C 40", "96: 80 3C 00"}));
  EXPECT_TRUE(cut_song.warned("the file is cut in a message; it is played as far as it is whole"));
  EXPECT_TRUE(cut_song.warned("1 note still sounding where it ends is ended there"));
  // Cut in its first message: nothing of it plays, so there is no song to write.
  Converted nothing = convert(file.substr(0, file.find('\x90') + 2));
  EXPECT_FALSE(nothing.ok);
  EXPECT_EQ(nothing.error, "the file is cut short before anything of its stream plays");
  // 0x76 is 118 bytes, one short of the header and so the largest size refused for it.
  Converted header = convert(file.substr(0, 0x76));
  EXPECT_FALSE(header.ok);
  EXPECT_EQ(header.error, "the file is cut in its header (118 bytes of an ESEQ song's 119)");
}

}  // namespace
}  // namespace mm2
