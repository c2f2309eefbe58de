/*
 * Checks the writer's output byte for byte, as hex text gathered in a StringSink. The track tests
 * build a Track by hand and pass it to chunk_of, which calls begin, put for each event, end and
 * flush in that order and turns a refusal into a short text. One comparison thus covers both
 * written chunks and refused ones.
 */
#include "smf_writer.h"

#include <gtest/gtest.h>

namespace slg {
namespace {

// The cast keeps a negative char from being printed with leading FF digits, which would overflow
// the two digits, space and terminator that `b` holds.
std::string hex(const std::string& bytes) {
  std::string out;
  char b[4];
  for (char v : bytes) {
    snprintf(b, sizeof b, "%02X ", static_cast<uint8_t>(v));
    out += b;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// The chunk of a whole track, or where the writer refused it: "event N" (N = events.size() for
// the end of track) or "too large".
std::string chunk_of(const Track& t) {
  StringSink sink;
  SmfWriter writer(sink);
  writer.begin();
  for (size_t i = 0; i < t.events.size(); ++i) {
    const Event& e = t.events[i];
    if (writer.put(e, t.bytes.data() + e.offset) != PutResult::kDone) {
      return "event " + std::to_string(i);
    }
  }
  PutResult end = writer.end(t.end_tick, t.bytes.data() + t.end_offset, t.end_size);
  if (end == PutResult::kTooFar) return "event " + std::to_string(t.events.size());
  if (end != PutResult::kDone || !writer.flush()) return "too large";
  return hex(sink.data());
}

// Appends the data to t.bytes but leaves adding the event to the caller; the offset is taken
// before the insert, so it points at the new data.
Event data_event(Track& t, uint32_t tick, uint8_t status, uint8_t type, std::vector<uint8_t> data) {
  Event e;
  e.tick = tick;
  e.status = status;
  e.data1 = type;
  e.offset = static_cast<uint32_t>(t.bytes.size());
  e.size = static_cast<uint32_t>(data.size());
  t.bytes.insert(t.bytes.end(), data.begin(), data.end());
  return e;
}

// The count passed to finish lands in the header's two-byte field at offset 10; 3 fits its low
// byte, at offset 11.
TEST(SmfWriter, HeaderChunkGetsItsTrackCountAtTheEnd) {
  StringSink sink;
  SmfWriter writer(sink);
  ASSERT_TRUE(writer.write_header(1, 480));
  ASSERT_TRUE(writer.finish(3));
  EXPECT_EQ(hex(sink.data()), "4D 54 68 64 00 00 00 06 00 01 00 03 01 E0");
  EXPECT_EQ(sink.data()[kTrackCountOffset + 1], 3);
}

// The length 0x21 is 33 bytes: 29 for the events and 4 for the end of track. The step from tick 0
// to 200 is written as 81 48, and the end gets delta 0 because end_tick 100 lies before the last
// event at 300.
TEST(SmfWriter, TrackChunkUsesRunningStatusAndEndsAtTheLatest) {
  Track t;
  t.events.push_back(channel_message(0, 0x90, 60, 100));
  t.events.push_back(channel_message(0, 0x90, 64, 90));             // running status
  t.events.push_back(data_event(t, 200, kSysex, 0, {0x41, 0xF7}));  // F0 written as status
  t.events.push_back(channel_message(200, 0x90, 60, 0));            // status again after a sysex
  t.events.push_back(data_event(t, 300, kMeta, 0x01, {'a'}));
  t.events.push_back(data_event(t, 300, kPacket, 0, {0xF8}));
  t.events.push_back(channel_message(300, 0xC1, 5, 0));  // one data byte
  t.end_tick = 100;                                      // before the last event: ends there
  EXPECT_EQ(chunk_of(t),
            "4D 54 72 6B 00 00 00 21 "
            "00 90 3C 64 00 40 5A 81 48 F0 02 41 F7 00 90 3C 00 64 FF 01 01 61 00 F7 01 F8 "
            "00 C1 05 00 FF 2F 00");
}

// With no events, the whole end tick becomes one delta, here the largest that four bytes can hold.
TEST(SmfWriter, EndOfTrackKeepsItsDataAndTick) {
  Track t;
  t.bytes = {0x7E, 0x01};
  t.end_offset = 0;
  t.end_size = 2;
  t.end_tick = 0x0FFFFFFF;
  EXPECT_EQ(chunk_of(t), "4D 54 72 6B 00 00 00 09 FF FF FF 7F FF 2F 02 7E 01");
}

// Both gaps are kMaxDelta + 1, one tick too many. After pop_back one event is left, so "event 1"
// now names the end of track instead of the second event.
TEST(SmfWriter, GapsAnSmfDeltaCannotSpanAreRefused) {
  Track t;
  t.events.push_back(channel_message(5, 0xB0, 7, 100));
  t.events.push_back(channel_message(5 + kMaxDelta + 1, 0xB0, 7, 90));
  EXPECT_EQ(chunk_of(t), "event 1");
  t.events.pop_back();
  t.end_tick = 6 + kMaxDelta;
  EXPECT_EQ(chunk_of(t), "event 1");  // the end of track
}

}  // namespace
}  // namespace slg
