/*
 * Builds small SMFs in memory as byte strings and checks what SmfReader makes of them: the events
 * and their ticks, the message and place of each fault, and the warnings. header() and chunk() put
 * a file together, and read_all() runs the whole sequence of read_header(), read_track() for each
 * track and finish(). The expected byte numbers rest on the sizes these helpers give: the header
 * chunk takes 14 bytes and a track head 8, so the body of a first track starts at byte 22.
 */
#include "libs/slg/smf_reader.h"

#include <gtest/gtest.h>

namespace slg {
namespace {

// Big-endian, as SMF lengths are: 6 gives 00 00 00 06.
std::string u32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// The values are not checked, so that tests can ask for a format, track count or division that the
// reader must refuse.
std::string header(int format, int tracks, int division) {
  return std::string("MThd") + u32(6) +
         std::string{0,
                     static_cast<char>(format),
                     static_cast<char>(tracks >> 8),
                     static_cast<char>(tracks),
                     static_cast<char>(division >> 8),
                     static_cast<char>(division)};
}

// The length always matches the body. Tests that need a wrong length write the head by hand.
std::string chunk(const std::string& body) {
  return "MTrk" + u32(static_cast<uint32_t>(body.size())) + body;
}

// A delta of 0 and an end-of-track event with no data. The size is given because the string starts
// with a zero byte, which would otherwise end it at once.
const std::string kEnd("\x00\xFF\x2F\x00", 4);

// Reads every track; returns the error, or "" with the tracks.
std::string read_all(const std::string& file, std::vector<Track>* tracks = nullptr,
                     std::vector<std::string>* warnings = nullptr) {
  MemorySource source(file);
  SmfReader reader(source);
  SmfHeader h;
  // On an error `tracks` keeps the tracks read before it, and `warnings` is left as it was.
  if (!reader.read_header(&h)) return reader.error();
  for (int i = 0; i < h.track_count; ++i) {
    Track t;
    if (!reader.read_track(&t)) return reader.error();
    if (tracks != nullptr) tracks->push_back(t);
  }
  // Must come before the warnings are copied, since the one about bytes after the last track is
  // made here.
  reader.finish();
  if (warnings != nullptr) *warnings = reader.warnings();
  return "";
}

// The ticks add up from the deltas: 83 60 is 3 * 128 + 96 = 480, 10 adds 16 for 496, and 81 00
// adds 128 for an end at 624. The third note has no status byte although a text event stands
// before it, so the reader must keep the running status across a meta event.
TEST(SmfReader, ReadsEventsAtAbsoluteTicksWithRunningStatus) {
  static const char kBody[] =
      "\x00\x90\x3C\x64"    // 0: note on
      "\x83\x60\x3C\x00"    // 480: running status
      "\x00\xFF\x01\x02hi"  // 480: text
      "\x10\x3E\x40"        // 496: running status carried over the meta
      "\x00\xF0\x03\x41\x42\xF7"
      "\x81\x00\xFF\x2F\x00";
  // The size leaves out the zero that ends the literal but keeps the zero bytes inside it.
  std::string body(kBody, sizeof kBody - 1);
  std::vector<Track> tracks;
  ASSERT_EQ(read_all(header(0, 1, 480) + chunk(body), &tracks), "");
  ASSERT_EQ(tracks.size(), 1u);
  const Track& t = tracks[0];
  // Three notes, the text and the sysex; the end of track goes into end_tick and is not kept as an
  // event.
  ASSERT_EQ(t.events.size(), 5u);
  EXPECT_EQ(t.events[1].tick, 480u);
  EXPECT_EQ(t.events[1].status, 0x90);
  EXPECT_EQ(t.events[1].data2, 0);
  EXPECT_EQ(t.events[2].status, kMeta);
  EXPECT_EQ(t.events[2].data1, 1);
  // An event holds only the offset and size of its data, which stay in the track's bytes.
  EXPECT_EQ(std::string(t.bytes.begin() + t.events[2].offset,
                        t.bytes.begin() + t.events[2].offset + t.events[2].size),
            "hi");
  EXPECT_EQ(t.events[3].tick, 496u);
  EXPECT_EQ(t.events[3].data1, 0x3E);
  EXPECT_EQ(t.events[4].status, kSysex);
  EXPECT_EQ(t.events[4].size, 3u);  // the bytes after F0, F7 included
  EXPECT_EQ(t.end_tick, 496u + 128);
}

// Eight deltas of the largest an SMF holds, each with a controller: the track at tick
// 2147483640, seven before the last one a track may reach.
std::string near_the_last_tick() {
  std::string body;
  // FF FF FF 7F is 268435455, and eight times that is 2147483640.
  for (int i = 0; i < 8; ++i) body += std::string("\xFF\xFF\xFF\x7F\xB0\x07\x01", 7);
  return body;
}

// parse_events() has a short way for a one-byte delta with at least four bytes left, and a general
// way for the rest; both must give the same events. The long delta takes the general way, as do
// the last events of the two tracks without an end, with three and two bytes left. The first
// events of those tracks take the short way, so the running status also has to pass from one to
// the other.
TEST(SmfReader, AChannelMessageReadsAlikeWhereverItStands) {
  // Short and long deltas, with and without running status, one and two data bytes, at the
  // track's end without an end of track, and up to the last tick.
  const struct {
    const char* what;
    std::string body;
    uint32_t tick;  // of the last event
    uint8_t status, data1, data2;
  } cases[] = {
      {"two data bytes", std::string("\x05\x90\x3C\x64", 4) + kEnd, 5, 0x90, 0x3C, 0x64},
      {"running status", std::string("\x00\x90\x3C\x64\x7F\x3E\x40", 7) + kEnd, 127, 0x90, 0x3E,
       0x40},
      {"one data byte", std::string("\x00\xC0\x05\x01\x06", 5) + kEnd, 1, 0xC0, 6, 0},
      {"a long delta", std::string("\x00\xC0\x05\x81\x00\x06", 6) + kEnd, 128, 0xC0, 6, 0},
      {"the track's last four bytes", std::string("\x00\xB0\x07\x01\x02\x07\x02", 7), 2, 0xB0, 7,
       2},
      {"the track's last three bytes", std::string("\x00\xC0\x05\x02\x06", 5), 2, 0xC0, 6, 0},
      {"the last tick", near_the_last_tick() + std::string("\x07\xB0\x07\x02", 4) + kEnd, kMaxTick,
       0xB0, 7, 2},
  };
  for (const auto& c : cases) {
    std::vector<Track> tracks;
    ASSERT_EQ(read_all(header(0, 1, 96) + chunk(c.body), &tracks), "") << c.what;
    ASSERT_FALSE(tracks[0].events.empty()) << c.what;
    const Event& last = tracks[0].events.back();
    EXPECT_EQ(last.tick, c.tick) << c.what;
    EXPECT_EQ(last.status, c.status) << c.what;
    EXPECT_EQ(last.data1, c.data1) << c.what;
    EXPECT_EQ(last.data2, c.data2) << c.what;
    // `seq` has to go on counting when a track changes between the two ways of parsing.
    EXPECT_EQ(last.seq, tracks[0].events.size() - 1) << c.what;
  }
}

// Each place follows from the body's start at byte 22. In the endless number the fourth byte still
// has its high bit set, so the fault is at 22 + 3 = 25. In the case past the last tick, eight
// events of 7 bytes and a delta of one byte come first, which gives 22 + 56 + 1 = 79. The second
// track that is missing would start at 14 + 8 + 4 = 26.
TEST(SmfReader, RefusesBrokenFilesNamingThePlace) {
  struct Case {
    const char* what;
    std::string file;
    const char* error;
  } cases[] = {
      {"not an SMF", "RIFF....", "byte 0: not a Standard MIDI File"},
      {"empty", "", "not a Standard MIDI File"},
      {"short header", "MThd" + u32(4) + std::string("\0\1\0\1", 4), "byte 4: header chunk of 4"},
      {"header cut", header(1, 1, 480).substr(0, 11), "file ends inside the header"},
      {"format 3", header(3, 1, 480), "SMF format 3 is not supported"},
      {"SMPTE", header(1, 1, 0xE728), "SMPTE time division (25 frames per second, 40 ticks"},
      {"timebase 0", header(1, 1, 0), "timebase 0"},
      {"no tracks", header(1, 2, 96) + chunk(kEnd), "track 2, byte 26: file ends after 1 of 2"},
      {"track past the end", header(1, 1, 96) + "MTrk" + u32(100) + kEnd,
       "track 1, byte 18: track length of 100 bytes runs past the end of the file (4 bytes"},
      {"endless number",
       header(1, 1, 96) + chunk(std::string("\x81\x82\x83\x84\x05\x90\x3C\x40", 8)),
       "track 1, byte 25: variable-length number longer than four bytes"},
      {"number at the end", header(1, 1, 96) + chunk(std::string("\x00\x90\x3C\x40\x81", 5)),
       "track 1, byte 27: variable-length number runs past the end of the track"},
      {"running status first", header(1, 1, 96) + chunk(std::string("\x00\x3C\x40", 3) + kEnd),
       "track 1, byte 23: running status with no status byte before it"},
      {"status as data",
       header(1, 1, 96) + chunk(std::string("\x00\x90\x3C\x90\x3C\x40", 6) + kEnd),
       "track 1, byte 25: data byte expected, found status byte 0x90"},
      {"system common", header(1, 1, 96) + chunk(std::string("\x00\xF2\x00\x00", 4) + kEnd),
       "track 1, byte 23: status byte 0xF2 cannot stand in a track"},
      {"meta past the end",
       header(1, 1, 96) + chunk(std::string("\x00\xFF\x01\x09"
                                            "abc",
                                            7)),
       "track 1, byte 26: event data of 9 bytes runs past the end of the track"},
      {"cut message", header(1, 1, 96) + chunk(std::string("\x00\x90\x3C", 3)),
       "track 1, byte 25: track ends inside a channel message"},
      {"cut after delta", header(1, 1, 96) + chunk(std::string("\x00", 1)),
       "track ends after a delta time"},
      {"past the last tick",
       header(1, 1, 96) + chunk(near_the_last_tick() + std::string("\x08\xB0\x07\x02", 4)),
       "track 1, byte 79: track runs past tick 2147483647"},
      {"status as data, running",
       header(1, 1, 96) + chunk(std::string("\x00\x90\x3C\x40\x00\x3C\x90", 7) + kEnd),
       "track 1, byte 28: data byte expected, found status byte 0x90"},
  };
  for (const Case& c : cases) {
    std::string error = read_all(c.file);
    // Only a part of the message is looked for, so a case can leave out the place or the end of
    // the text.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

TEST(SmfReader, PassesOverWhatNoPlayerHearsWithAWarning) {
  // The header counts two tracks although three chunks follow, since a chunk of another type is
  // not a track. The first track has two bytes behind its end, the second has no end at all, and
  // four bytes follow the last chunk.
  std::string file = header(1, 2, 96) + "XFIH" + u32(3) + "abc" +
                     chunk(std::string("\x00\xC0\x05", 3) + kEnd + "\x01\x02") +
                     chunk(std::string("\x00\xC0\x05", 3)) + "junk";
  std::vector<Track> tracks;
  std::vector<std::string> warnings;
  ASSERT_EQ(read_all(file, &tracks, &warnings), "");
  // The warnings come in the order of the file, which the indexes below depend on.
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_NE(warnings[0].find("skipped a chunk of type \"XFIH\" (3 bytes) at byte 14"),
            std::string::npos);
  EXPECT_NE(warnings[1].find("ignored 2 bytes after the end of track 1"), std::string::npos);
  EXPECT_NE(warnings[2].find("track 2 has no end-of-track event"), std::string::npos);
  EXPECT_NE(warnings[3].find("ignored 4 bytes after the last track"), std::string::npos);
  EXPECT_EQ(tracks[1].events.size(), 1u);
}

TEST(SmfReader, LengthFieldFarPastTheEndIsRefused) {
  // A track length of 4 GiB on a file of a few bytes: refused without allocating 4 GiB.
  std::string file = header(1, 1, 96) + "MTrk" + u32(0xFFFFFFFF) + kEnd;
  // read_bytes() asks for 1 MiB first, gets the four bytes there are and stops, so the size in the
  // length field is never allocated.
  EXPECT_NE(read_all(file).find("runs past the end of the file"), std::string::npos);
}

}  // namespace
}  // namespace slg
