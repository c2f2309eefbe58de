#include "libs/slg/smf_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace slg {
namespace {

std::string hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char b[4];
  for (uint8_t v : bytes) {
    snprintf(b, sizeof b, "%02X ", v);
    out += b;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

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

TEST(SmfWriter, HeaderChunk) {
  std::vector<uint8_t> out;
  append_header_chunk(1, 3, 480, &out);
  EXPECT_EQ(hex(out), "4D 54 68 64 00 00 00 06 00 01 00 03 01 E0");
  EXPECT_EQ(out[kTrackCountOffset + 1], 3);
}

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
  std::vector<uint8_t> out;
  size_t bad = 0;
  ASSERT_TRUE(append_track_chunk(t, &out, &bad));
  EXPECT_EQ(hex(out),
            "4D 54 72 6B 00 00 00 21 "
            "00 90 3C 64 00 40 5A 81 48 F0 02 41 F7 00 90 3C 00 64 FF 01 01 61 00 F7 01 F8 "
            "00 C1 05 00 FF 2F 00");
}

TEST(SmfWriter, AChannelMessagesDeltaTakesTheBytesItNeeds) {
  // Deltas at the edges of one, two and three bytes, after a channel message and after a meta.
  const struct {
    uint32_t delta;
    const char* bytes;
  } cases[] = {{127, "7F"},         {128, "81 00"},         {16383, "FF 7F"},
               {16384, "81 80 00"}, {0x1FFFFF, "FF FF 7F"}, {0x200000, "81 80 80 00"}};
  for (const auto& c : cases) {
    for (bool after_meta : {false, true}) {
      Track t;
      t.events.push_back(after_meta ? data_event(t, 0, kMeta, 0x01, {})
                                    : channel_message(0, 0xB0, 7, 1));
      t.events.push_back(channel_message(c.delta, 0xB0, 7, 2));
      t.end_tick = c.delta;
      std::vector<uint8_t> out;
      size_t bad = 0;
      ASSERT_TRUE(append_track_chunk(t, &out, &bad));
      const std::string first = after_meta ? "00 FF 01 00 " : "00 B0 07 01 ";
      const std::string second = std::string(c.bytes) + (after_meta ? " B0 07 02" : " 07 02");
      EXPECT_EQ(hex({out.begin() + 8, out.end()}), first + second + " 00 FF 2F 00")
          << c.delta << (after_meta ? " after a meta" : "");
    }
  }
}

TEST(SmfWriter, EndOfTrackKeepsItsDataAndTick) {
  Track t;
  t.bytes = {0x7E, 0x01};
  t.end_offset = 0;
  t.end_size = 2;
  t.end_tick = 0x0FFFFFFF;
  std::vector<uint8_t> out;
  size_t bad = 0;
  ASSERT_TRUE(append_track_chunk(t, &out, &bad));
  EXPECT_EQ(hex(out), "4D 54 72 6B 00 00 00 09 FF FF FF 7F FF 2F 02 7E 01");
}

TEST(SmfWriter, GapsAnSmfDeltaCannotSpanAreRefused) {
  Track t;
  t.events.push_back(channel_message(5, 0xB0, 7, 100));
  t.events.push_back(channel_message(5 + kMaxDelta + 1, 0xB0, 7, 90));
  std::vector<uint8_t> out;
  size_t bad = 0;
  EXPECT_FALSE(append_track_chunk(t, &out, &bad));
  EXPECT_EQ(bad, 1u);
  t.events.pop_back();
  t.end_tick = 6 + kMaxDelta;
  EXPECT_FALSE(append_track_chunk(t, &out, &bad));
  EXPECT_EQ(bad, 1u);  // the end of track
}

TEST(SmfWriter, AChunkInMemoryKeepsDataLongerThanItsBuffer) {
  // The sizes lie about the buffer of a chunk in memory and a quarter of it, where long data stop
  // going through it; the end of track carries more than it holds.
  Track t;
  std::vector<uint8_t> body;
  uint32_t tick = 0;
  for (uint32_t size : {1023u, 1024u, 1025u, 4095u, 4096u, 4097u, 70000u}) {
    std::vector<uint8_t> data(size, static_cast<uint8_t>(size % 128));
    data.back() = 0xF7;
    t.events.push_back(data_event(t, tick, kSysex, 0, data));
    body.push_back(tick == 0 ? 0 : 1);
    body.push_back(0xF0);
    append_number(size, &body);
    body.insert(body.end(), data.begin(), data.end());
    tick += 1;
  }
  const std::vector<uint8_t> end_data(9000, 0x55);
  t.end_offset = static_cast<uint32_t>(t.bytes.size());
  t.end_size = static_cast<uint32_t>(end_data.size());
  t.bytes.insert(t.bytes.end(), end_data.begin(), end_data.end());
  t.end_tick = tick;
  body.insert(body.end(), {1, 0xFF, 0x2F});
  append_number(t.end_size, &body);
  body.insert(body.end(), end_data.begin(), end_data.end());
  std::vector<uint8_t> out;
  size_t bad = 0;
  ASSERT_TRUE(append_track_chunk(t, &out, &bad));
  ASSERT_EQ(out.size(), 8 + body.size());
  EXPECT_EQ(hex({out.begin(), out.begin() + 8}),
            hex({'M', 'T', 'r', 'k', static_cast<uint8_t>(body.size() >> 24),
                 static_cast<uint8_t>(body.size() >> 16), static_cast<uint8_t>(body.size() >> 8),
                 static_cast<uint8_t>(body.size())}));
  EXPECT_TRUE(std::equal(body.begin(), body.end(), out.begin() + 8));
}

TEST(SmfWriter, ATrackLongerThanItsBufferGetsItsLengthFilledIn) {
  // Its buffer goes to the sink several times before the end; then the length is filled in
  // there and the track count in the header.
  Track t;
  std::string body;
  for (uint32_t i = 0; i < 400000; ++i) {
    const uint8_t status = static_cast<uint8_t>(0x90 | (i % 3));
    t.events.push_back(channel_message(i * 7, status, 60, i % 2 ? 0 : 90));
    body += std::string{static_cast<char>(i == 0 ? 0 : 7), static_cast<char>(status), 60,
                        static_cast<char>(i % 2 ? 0 : 90)};
  }
  body += std::string("\0\xFF\x2F\0", 4);
  const uint32_t length = static_cast<uint32_t>(body.size());
  const std::string chunk = std::string("MTrk") + static_cast<char>(length >> 24) +
                            static_cast<char>(length >> 16) + static_cast<char>(length >> 8) +
                            static_cast<char>(length) + body;
  StringSink sink;
  SmfWriter writer(sink);
  ASSERT_TRUE(writer.write_header(1, 96));
  ASSERT_TRUE(writer.begin());
  for (const Event& e : t.events) ASSERT_EQ(writer.put(e, nullptr), PutResult::kDone);
  ASSERT_EQ(writer.end(0, nullptr, 0), PutResult::kDone);
  ASSERT_TRUE(writer.finish(1));
  EXPECT_TRUE(sink.data().substr(14) == chunk);
  EXPECT_EQ(sink.data()[kTrackCountOffset + 1], 1);
}

// A sink that can only append, and counts the writes it is handed.
class AppendOnlySink : public StringSink {
 public:
  bool write(const void* data, size_t n) override {
    ++writes;
    return StringSink::write(data, n);
  }
  bool overwrite(uint64_t, const void*, size_t) override { return false; }
  int writes = 0;
};

TEST(SmfWriter, AFileWithinTheBufferIsHandedOverWholeAsItsBufferGrows) {
  // Some hundred kilobytes, long data among them: more than the buffer starts with, less than it
  // grows to. Nothing goes to the sink before the end, so the lengths and the track count are
  // filled in in the buffer, and a sink that cannot go back takes the file.
  Track t;
  for (uint32_t i = 0; i < 100000; ++i) t.events.push_back(channel_message(i, 0x90, 60, 90));
  std::vector<uint8_t> data(200000, 0x41);
  data.back() = 0xF7;
  t.events.push_back(data_event(t, 100000, kSysex, 0, data));
  AppendOnlySink sink;
  SmfWriter writer(sink);
  ASSERT_TRUE(writer.write_header(1, 96));
  ASSERT_TRUE(writer.begin());
  for (const Event& e : t.events)
    ASSERT_EQ(writer.put(e, t.bytes.data() + e.offset), PutResult::kDone);
  ASSERT_EQ(writer.end(0, nullptr, 0), PutResult::kDone);
  ASSERT_TRUE(writer.finish(1));
  EXPECT_EQ(sink.writes, 1);
  const std::string& file = sink.data();
  const uint64_t length = file.size() - 22;
  EXPECT_EQ(file.substr(14, 4), "MTrk");
  EXPECT_EQ(static_cast<uint8_t>(file[20]) << 8 | static_cast<uint8_t>(file[21]),
            static_cast<int>(length & 0xFFFF));
  EXPECT_EQ(static_cast<uint8_t>(file[18]) << 8 | static_cast<uint8_t>(file[19]),
            static_cast<int>(length >> 16));
  EXPECT_EQ(file[kTrackCountOffset + 1], 1);
}

}  // namespace
}  // namespace slg
