/*
 * Table-driven tests of parse_track_line, one line of text at a time. A helper parses a line at a
 * fixed timebase, and accepted lines are flattened into a short string that is compared whole with
 * the expected one. Refused lines are checked by a fragment of their message, and a last group
 * makes sure that control bytes from the input reach no message raw.
 */
#include "libs/slg/slg_line.h"

#include <gtest/gtest.h>

namespace slg {
namespace {

// The data bytes are kept beside the line because the parser appends them to a separate vector;
// the event itself holds only status, data1, data2 and flags of what the tests print.
struct Parsed {
  bool ok;
  TrackLine line;
  std::vector<uint8_t> bytes;
  std::string error;
};

// The timebase is always 480, so the tick counts expected below depend on it. Channel 0 means that
// none is in force, and a channel event must then carry its own mark. A new Parsed for each call
// starts with empty bytes, so only the data of this one line show up.
Parsed parse(const std::string& text, int channel = 0) {
  Parsed p;
  p.ok = parse_track_line(text, 480, channel, &p.line, &p.bytes, &p.error);
  return p;
}

// The kind appears as its enum number (k0 kEvent to k4 kContinuation), so reordering the enum
// changes the expected strings. Status and off status are in hex but data1 and data2 in decimal: a
// tempo, meta type 0x51, reads "FF 81". The channel of a hint, open_data and the meter fields are
// not in the string.
std::string describe(const Parsed& p) {
  const Event& e = p.line.event;
  char out[160];
  snprintf(out, sizeof out, "%lld|%lld|%lld k%d %02X %d %d f%d len%u off%02X/%d",
           static_cast<long long>(p.line.position.measure),
           static_cast<long long>(p.line.position.beat),
           static_cast<long long>(p.line.position.tick), p.line.kind, e.status, e.data1, e.data2,
           e.flags, p.line.length, p.line.off_status, p.line.off_velocity);
  std::string s = out;
  // The buffer can be reused here, as `s` already holds a copy of the first part.
  for (uint8_t b : p.bytes) {
    snprintf(out, sizeof out, " %02X", b);
    s += out;
  }
  return s;
}

// Values worth tracing: a length of 2|010 is 2 * 480 + 10 = 970 ticks. BEND 0 is sent as 8192,
// whose low seven bits are 0 and high seven 64. Tempo 119.9998 gives 500000.83 microseconds,
// rounded to 500001 (07 A1 21). A NOTE without OFF ends with 9n and velocity 0, one with OFF with
// 8n. Fractional ticks go to the nearest, halves to the even one: 2.5 becomes 2 and 7.5 becomes 8.
// Tick 1919 shows that a tick may exceed its beat.
TEST(SlgLine, ReadsEveryEventForm) {
  struct Case {
    const char* line;
    const char* parsed;
  } cases[] = {
      {"1|1|000 01:NOTE C4   100   1|000", "1|1|0 k1 90 60 100 f0 len480 off90/0"},
      {"12|3|045 16:NOTE c#4 1   0|240 OFF 64", "12|3|45 k1 9F 61 1 f0 len240 off8F/64"},
      {"1|1|000 3:NOTE 60 100 2|010", "1|1|0 k1 92 60 100 f0 len970 off92/0"},
      {"1|1|000 01:ON C4 0", "1|1|0 k0 90 60 0 f0 len0 off00/0"},
      {"1|1|000 01:OFF C-1 127", "1|1|0 k0 80 0 127 f0 len0 off00/0"},
      {"1|1|000 02:KEYPRESS G9 5", "1|1|0 k0 A1 127 5 f0 len0 off00/0"},
      {"1|1|000 01:CC 7 100", "1|1|0 k0 B0 7 100 f0 len0 off00/0"},
      {"1|1|000 01:prog 0", "1|1|0 k0 C0 0 0 f0 len0 off00/0"},
      {"1|1|000 01:CHPRESS 9", "1|1|0 k0 D0 9 0 f0 len0 off00/0"},
      {"1|1|000 01:BEND -8192", "1|1|0 k0 E0 0 0 f0 len0 off00/0"},
      {"1|1|000 01:BEND 8191", "1|1|0 k0 E0 127 127 f0 len0 off00/0"},
      {"1|1|000 01:BEND 0", "1|1|0 k0 E0 0 64 f0 len0 off00/0"},
      {"1|1|000 @BEAT 6/8", "1|1|0 k0 FF 88 0 f0 len0 off00/0 06 03 18 08"},
      {"1|1|000 @beat 4/4 default", "1|1|0 k0 FF 88 0 f1 len0 off00/0 04 02 18 08"},
      {"1|1|000 @BEAT 3/4 36 8", "1|1|0 k0 FF 88 0 f0 len0 off00/0 03 02 24 08"},
      {"1|1|000 @TEMPO 120 default", "1|1|0 k0 FF 81 0 f1 len0 off00/0 07 A1 20"},
      {"1|1|000 @TEMPO 119.9998", "1|1|0 k0 FF 81 0 f0 len0 off00/0 07 A1 21"},
      {"1|1|000 @KEY Eb major", "1|1|0 k0 FF 89 0 f0 len0 off00/0 FD 00"},
      {"1|1|000 @KEY -3 minor", "1|1|0 k0 FF 89 0 f0 len0 off00/0 FD 01"},
      {"1|1|000 @SMPTE 96 0 0 0 0", "1|1|0 k0 FF 84 0 f0 len0 off00/0 60 00 00 00 00"},
      {"1|1|000 @SEQNO 258", "1|1|0 k0 FF 0 0 f0 len0 off00/0 01 02"},
      {"1|1|000 @CHPREFIX 16", "1|1|0 k0 FF 32 0 f0 len0 off00/0 0F"},
      {"1|1|000 @PORT 255", "1|1|0 k0 FF 33 0 f0 len0 off00/0 FF"},
      {"1|1|000 @TEXT \"a\\x3Ab\" 00 \"\"", "1|1|0 k0 FF 1 0 f0 len0 off00/0 61 3A 62 00"},
      {"1|1|000 @NAME", "1|1|0 k0 FF 3 0 f0 len0 off00/0"},
      {"1|1|000 @SEQSPEC 43 7B", "1|1|0 k0 FF 127 0 f0 len0 off00/0 43 7B"},
      {"1|1|000 @META 0A \"x\"", "1|1|0 k0 FF 10 0 f0 len0 off00/0 78"},
      {"1|1|000 @SYSEX F0 7E 7F 09 01 F7", "1|1|0 k0 F0 0 0 f0 len0 off00/0 7E 7F 09 01 F7"},
      {"1|1|000 @PACKET F7", "1|1|0 k0 F7 0 0 f0 len0 off00/0 F7"},
      {"8|5|000 @EOT", "8|5|0 k2 FF 47 0 f0 len0 off00/0"},
      {"9|1|000 @CH 10", "9|1|0 k3 00 0 0 f0 len0 off00/0"},
      {"+ 01 02 \"z\"", "1|1|0 k4 00 0 0 f0 len0 off00/0 01 02 7A"},
      // What a merge may leave: measures rewritten plain, ticks rescaled with a fraction.
      {"1234567|1|2.5 01:CC 1 2", "1234567|1|2 k0 B0 1 2 f0 len0 off00/0"},
      {"1|1|7.5 01:NOTE C4 1   0|12. ", "1|1|8 k1 90 60 1 f0 len12 off90/0"},
      {"1|1|0.51 01:CC 1 2", "1|1|1 k0 B0 1 2 f0 len0 off00/0"},
      {"  1 | 2 |010 01:CC 1 2", "1|2|10 k0 B0 1 2 f0 len0 off00/0"},
      {"1|1|1919 01:CC 1 2", "1|1|1919 k0 B0 1 2 f0 len0 off00/0"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.line);
    // A refused line ends the whole test here, since its fields would mean nothing; a mere
    // mismatch below lets the remaining cases run.
    ASSERT_TRUE(p.ok) << c.line << ": " << p.error;
    EXPECT_EQ(describe(p), c.parsed) << c.line;
  }
}

// Channels count from 1 in the text and from 0 in the status byte: channel 10 gives 0xB0 + 9 =
// 0xB9. The same line with no channel in force must be refused, not put on some default channel.
TEST(SlgLine, ChannelHintServesEventsWithoutAMark) {
  Parsed p = parse("1|1|000 CC 7 100", 10);
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.line.event.status, 0xB9);
  p = parse("1|1|000 CC 7 100", 0);
  EXPECT_FALSE(p.ok);
  EXPECT_NE(p.error.find("without a channel"), std::string::npos);
}

// Some limits belong to the form, not to MIDI: NOTE refuses velocity 0, which would act as a
// note-off, while ON accepts it. Tempo 1 would need 60000000 microseconds, more than the three
// data bytes can hold (16777215).
TEST(SlgLine, RefusesGarbageWithAClearMessage) {
  struct Case {
    const char* line;
    // Only a part of the message, so the wording around it may change freely.
    const char* error;
  } cases[] = {
      {"garbage", "is not an event line"},
      {"\x1B[2J", "\"\\x1b[2J\" is not an event line"},
      {"0|1|000 01:CC 1 2", "measure 0"},
      {"1|0|000 01:CC 1 2", "beat 0"},
      {"1|1 01:CC 1 2", "\"|\" expected after the beat"},
      {"1|1|x 01:CC 1 2", "tick number expected"},
      {"1|1|000x 01:CC 1 2", "blank expected after the tick"},
      {"1|1|000 17:CC 1 2", "channel 17 is outside 1 to 16"},
      {"1|1|000 123:CC 1 2", "more than two digits"},
      {"1|1|000 01:CC 128 2", "controller 128 is outside 0 to 127"},
      {"1|1|000 01:CC 1", "value missing"},
      {"1|1|000 01:CC 1 2 3", "unexpected \"3\" after CC"},
      {"1|1|000 01:NOTE C4 0 1|000", "velocity 0 is outside 1 to 127"},
      {"1|1|000 01:NOTE H4 100 1|000", "key \"H4\" is not a key name"},
      {"1|1|000 01:NOTE C4 100", "note length"},
      {"1|1|000 01:NOTE C4 100 1|000 LOUD", "unexpected \"LOUD\" after the note length"},
      {"1|1|000 01:BEND 9000", "bend 9000 is outside -8192 to 8191"},
      {"1|1|000 01:WIGGLE 1", "unknown channel event \"WIGGLE\""},
      {"1|1|000 01:@TEXT \"a\"", "\"@TEXT\" takes no channel mark"},
      {"1|1|000 @WHAT", "unknown event \"@WHAT\""},
      {"1|1|000", "event missing"},
      {"1|1|000 @BEAT 3/5", "power of two"},
      {"1|1|000 @BEAT 300/4", "numerator above 255"},
      {"1|1|000 @BEAT 4/4 loud", "unexpected \"loud\" after the meter"},
      {"1|1|000 @TEMPO fast", "tempo \"fast\" is not beats per minute"},
      {"1|1|000 @TEMPO 1", "is not beats per minute"},
      {"1|1|000 @KEY H major", "key signature \"H\" is not a number"},
      {"1|1|000 @KEY C", "major or minor"},
      {"1|1|000 @TEXT \"open", "closing quote"},
      {"1|1|000 @TEXT abc", "data are bytes in hex"},
      {"1|1|000 @SYSEX 41 F7", "a sysex begins with F0"},
      {"1|1|000 @META 2F", "written @EOT"},
      {"1|1|000 @CH 0", "channel 0 is outside 1 to 16"},
      {"1|1|000 @SEQNO 65536", "outside 0 to 65535"},
      {"99999999999999|1|000 01:CC 1 2", "measure number too long"},
      {"1|1|000 01:NOTE C4 100 99999999|000", "note length too long"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.line);
    EXPECT_FALSE(p.ok) << c.line;
    EXPECT_NE(p.error.find(c.error), std::string::npos) << c.line << ": " << p.error;
  }
}

TEST(SlgLine, AMessageShowsTheBytesOfTheLineItQuotesEscaped) {
  // An escape sequence would clear the terminal that shows the message, a NUL would cut it.
  const std::string nul("\0x", 2);
  struct Case {
    // A std::string, unlike the tables above, because some lines contain a NUL at which a plain C
    // string would end.
    std::string line;
    const char* error;
  } cases[] = {
      {"1|1|000 01:NOTE \x1b[2J 100 1|000", "key \"\\x1b[2J\" is not a key name"},
      {"1|1|000 01:NOTE C4 1\x1b 1|000", "velocity \"1\\x1b\" is not a number"},
      {"1|1|000 01:CC \x1b[2J 1", "controller \"\\x1b[2J\" is not a number"},
      {"1|1|000 01:CC 7 " + nul, "value \"\\x00x\" is not a number"},
      {"1|1|000 01:CC 7 1 \x1b[2J", "unexpected \"\\x1b[2J\" after CC"},
      {"1|1|000 01:NOTE C4 100 1|000 \x1b", "unexpected \"\\x1b\" after the note length"},
      {"1|1|000 01:\x1b[2J 1", "unknown channel event \"\\x1b[2J\""},
      {"1|1|000 @CH \x1b[2J", "channel \"\\x1b[2J\" is not a number"},
      {"1|1|000 @TEMPO \x1b[2J", "tempo \"\\x1b[2J\" is not beats per minute"},
      {"1|1|000 @TEMPO 120 " + nul, "unexpected \"\\x00x\" after the tempo"},
      {"1|1|000 @BEAT 4/4 \x1b[2J", "unexpected \"\\x1b[2J\" after the meter"},
      {"1|1|000 @KEY \x1b major", "key signature \"\\x1b\" is not a number"},
      {"1|1|000 @SEQNO \x7f", "sequence number \"\\x7f\" is not a number"},
      {"1|1|000 @\x1b[2J", "unknown event \"@\\x1b[2J\""},
      {"1|1|000 @SYSEX F0 \x1b[2J", "\"\\x1b[2J\": data are bytes in hex"},
      {"x\ty\x1b[2J", "\"x\\ty\\x1b[2J\" is not an event line"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.line);
    EXPECT_FALSE(p.ok) << c.line;
    EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
    for (char b : p.error) {
      // Looks at the whole message, not just the quoted part. Without the cast, bytes from 0x80 up
      // would be negative where char is signed and would wrongly count as control bytes.
      EXPECT_FALSE(static_cast<uint8_t>(b) < 0x20 || b == 0x7F) << p.error;
    }
  }
}

}  // namespace
}  // namespace slg
