#include "libs/rcp/control_files.h"

#include <gtest/gtest.h>

#include <map>

#include "libs/rcp/setup_measure.h"
#include "libs/rcp/tests/conversion_check.h"
#include "libs/rcp/tests/song_builder.h"

namespace rcp_testing {
namespace {

using Records = std::vector<std::string>;

// A message of the setup track as the listing shows it.
struct Sent {
  int64_t tick;
  std::string bytes;  // "41 10 16 12 ... F7", without the F0
  std::string head;   // "aa bb cc: n", the address and the number of data bytes
  std::string data;   // the data bytes as hex, "01 02 ..."
};

std::vector<Sent> sent(const Converted& c) {
  std::vector<Sent> messages;
  if (c.listing.tracks.size() < 2) return messages;
  for (const std::string& r : c.listing.tracks[1]) {
    size_t kind = r.find(": F0 | ");
    if (kind == std::string::npos) continue;
    Sent s;
    s.tick = std::stoll(r.substr(0, kind));
    s.bytes = r.substr(kind + 7);
    const size_t bytes = (s.bytes.size() + 1) / 3;
    s.head = s.bytes.substr(12, 8) + ": " + std::to_string(bytes - 9);
    s.data = s.bytes.substr(21, (bytes - 9) * 3 - 1);
    messages.push_back(s);
  }
  return messages;
}

std::vector<std::string> heads(const std::vector<Sent>& messages) {
  std::vector<std::string> h;
  for (const Sent& s : messages) h.push_back(s.head);
  return h;
}

std::string hex(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

SongPlan song_naming(const std::string& cm6, const std::string& gsd, const std::string& gsd2 = "") {
  SongPlan song;
  song.cm6 = cm6;
  song.gsd = gsd;
  song.gsd2 = gsd2;
  TrackPlan t;
  t.events = {note(60, 192, 40, 100), measure_end()};  // a 4/4 measure
  song.tracks = {t};
  return song;
}

rcp::ControlFileReader files(const std::map<std::string, std::string>& by_name) {
  return [by_name](const std::string& name) -> std::optional<std::string> {
    auto found = by_name.find(name);
    if (found == by_name.end()) return std::nullopt;
    return found->second;
  };
}

// "00 00 ... 00", n of them.
std::string zeros(size_t n) {
  std::string z;
  for (size_t i = 0; i < n; ++i) z += i == 0 ? "00" : " 00";
  return z;
}

std::vector<uint8_t> bytes_of(const std::string& listed) {
  std::vector<uint8_t> bytes;
  for (size_t at = 0; at + 1 < listed.size(); at += 3) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(listed.substr(at, 2), nullptr, 16)));
  }
  return bytes;
}

// Each message has at least the time a module needs for it before the next one, or before the song
// starts, at the tempo the conductor gives the setup; the song's own tempo follows where it starts.
void expect_time_for_each(const Converted& c, const std::vector<Sent>& messages, int64_t start,
                          int timebase) {
  Records tempos = rcp_testing::tempos(c);
  ASSERT_EQ(tempos.size(), 2u);
  EXPECT_EQ(tempos[1], std::to_string(start) + ": 120");
  int64_t beat = 0;  // microseconds
  for (const std::string& r : c.listing.tracks[0]) {
    if (r.rfind("0: FF 51 | ", 0) != 0) continue;
    for (uint8_t b : bytes_of(r.substr(11))) beat = beat << 8 | b;
    break;
  }
  EXPECT_GT(beat, 500000);
  for (size_t i = 0; i < messages.size(); ++i) {
    const int64_t next = i + 1 < messages.size() ? messages[i + 1].tick : start;
    std::vector<uint8_t> message = bytes_of(messages[i].bytes);
    message.insert(message.begin(), 0xF0);
    EXPECT_GE((next - messages[i].tick) * beat, rcp::message_microseconds(message) * timebase)
        << i << ": " << messages[i].head;
  }
}

TEST(ControlFiles, ACm6FileBecomesAnMt32ResetAndItsSettings) {
  const Records la = [] {
    Records h = {"7F 00 00: 1", "10 00 00: 23"};
    for (int i = 0; i < 64; ++i) {  // timbre memory: 08 00 00, 08 02 00, ... 08 7E 00
      char head[16];
      snprintf(head, sizeof head, "08 %02X 00: 246", i * 2);
      h.push_back(head);
    }
    Records rest = {"03 01 10: 256", "03 03 10: 84",  "03 00 00: 144", "04 00 00: 246",
                    "04 01 76: 246", "04 03 6C: 246", "04 05 62: 246", "04 07 58: 246",
                    "04 09 4E: 246", "04 0B 44: 246", "04 0D 3A: 246", "05 00 00: 128",
                    "05 01 00: 128", "05 02 00: 128", "05 03 00: 128", "05 04 00: 128",
                    "05 05 00: 128", "05 06 00: 128", "05 07 00: 128"};
    h.insert(h.end(), rest.begin(), rest.end());
    return h;
  }();
  const Records pcm = {"50 00 00: 126", "51 00 00: 152", "51 01 18: 152", "51 02 30: 152",
                       "51 03 48: 152", "51 04 60: 152", "51 05 78: 152", "51 07 10: 152",
                       "51 08 28: 152", "51 09 40: 152", "51 0A 58: 152", "51 0B 70: 152",
                       "51 0D 08: 152", "51 0E 20: 152", "51 0F 38: 152", "51 10 50: 152",
                       "51 11 68: 152", "52 00 00: 17"};
  for (bool cm64 : {false, true}) {
    std::string cm6 = blank_cm6(cm64);
    cm6[0x80] = 0x05;          // the system's master tune
    cm6[0x284 + 0xF6] = 0x33;  // the timbre of part 2
    cm6[0x230] = 0x44;         // the rhythm setup of key 88, the first of its second part
    cm6[0xE34 + 0xF6] = 0x7E;  // after the first timbre in its memory: not sent
    cm6[0x4E34] = 0x22;        // the PCM part's first patch
    Converted c = convert(rcp_file(song_naming("MT32.CM6", "")), {}, files({{"MT32.CM6", cm6}}));
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_TRUE(c.warnings.empty()) << c.warnings[0];
    ASSERT_EQ(c.listing.tracks.size(), 3u);
    EXPECT_EQ(c.listing.tracks[1][0], "0: FF 03 | " + hex("SysEx from control file"));
    std::vector<Sent> messages = sent(c);
    Records expected = la;
    if (cm64) expected.insert(expected.end(), pcm.begin(), pcm.end());
    EXPECT_EQ(heads(messages), expected) << (cm64 ? "CM-64" : "MT-32");
    ASSERT_EQ(messages.size(), expected.size());
    EXPECT_EQ(messages[0].tick, 0);
    EXPECT_EQ(messages[0].bytes, "41 10 16 12 7F 00 00 00 01 F7");
    EXPECT_EQ(messages[1].bytes, "41 10 16 12 10 00 00 05 " + zeros(22) + " 6B F7");
    EXPECT_EQ(messages[2].data, zeros(246));
    EXPECT_EQ(messages[66].head, "03 01 10: 256");
    EXPECT_EQ(messages[67].data.substr(0, 2), "44");
    EXPECT_EQ(messages[70].data.substr(0, 2), "33");
    if (cm64) {
      EXPECT_EQ(messages[85].data.substr(0, 2), "22");
    }

    // The song after the setup measure of a 4/4 bar, the setup slower than the song.
    EXPECT_EQ(c.listing.tracks[1].back(), "192: end |");
    EXPECT_EQ(c.events(2)[0], "192: 90 3C 64");
    EXPECT_EQ(time_signatures(c), (Records{"0: 4/4"}));
    expect_time_for_each(c, messages, 192, 48);
  }
}

TEST(ControlFiles, AGsdFileBecomesAGsResetAndItsParameters) {
  std::string gsd = blank_gsd();
  gsd.replace(0x20, 5,
              std::string("\x00\x04\x00\x00\x7F", 5));  // master tune +10 cents, volume 127
  gsd[0x27] = 0x04;                                     // reverb macro
  const size_t channel_1 = 0x36, channel_10 = 0x36 + 9 * 0x7A, channel_11 = 0x36 + 10 * 0x7A;
  gsd[channel_10 + 1] = 0x10;     // program
  gsd[channel_10 + 0x79] = 0x08;  // voice reserve
  gsd[channel_1 + 0x79] = 0x02;
  gsd[channel_11] = 0x08;           // bank
  gsd[channel_11 + 0x23] = '\x80';  // no value a message can carry: its tone modify is left out
  gsd[0x7D6] = 0x64;                // map 1, note 27: level
  gsd[0x7D6 + 81 * 4 + 3] = 0x11;   // map 1, note 108: chorus
  gsd[0x7D6 + 82 * 4] = 0x55;       // an entry past the notes: not sent
  gsd[0x7D6 + 0x14C + 1] = 0x40;    // map 2, note 27: pan
  Converted c = convert(rcp_file(song_naming("", "SC55.GSD")), {}, files({{"SC55.GSD", gsd}}));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.warnings,
            (Records{"the control file SC55.GSD holds values above 127 in 1 of its settings; they "
                     "are left out"}));
  std::vector<Sent> messages = sent(c);
  Records expected = {"40 00 7F: 1", "40 00 00: 4", "40 00 04: 1", "40 00 05: 1", "40 00 06: 1"};
  for (int i = 0; i < 15; ++i) {  // reverb 30-36, chorus 38-3F
    char head[16];
    snprintf(head, sizeof head, "40 01 %02X: 1", i < 7 ? 0x30 + i : 0x31 + i);
    expected.push_back(head);
  }
  expected.push_back("40 01 10: 16");
  for (int block = 0; block < 16; ++block) {
    for (const char* area : {"1%X 00: 35", "1%X 30: 8", "1%X 40: 12", "2%X 00: 11", "2%X 10: 11",
                             "2%X 20: 11", "2%X 30: 11", "2%X 40: 11", "2%X 50: 11"}) {
      if (block == 10 && std::string(area) == "1%X 30: 8") continue;
      char head[16];
      snprintf(head, sizeof head, area, block);
      expected.push_back("40 " + std::string(head));
    }
  }
  for (const char* drums : {"41 02 1B", "41 04 1B", "41 05 1B", "41 06 1B", "41 12 1B", "41 14 1B",
                            "41 15 1B", "41 16 1B"}) {
    expected.push_back(std::string(drums) + ": 82");
  }
  EXPECT_EQ(heads(messages), expected);
  ASSERT_EQ(messages.size(), expected.size());
  EXPECT_EQ(messages[0].bytes, "41 10 42 12 40 00 7F 00 41 F7");
  EXPECT_EQ(messages[1].bytes, "41 10 42 12 40 00 00 00 04 00 00 3C F7");
  EXPECT_EQ(messages[2].bytes, "41 10 42 12 40 00 04 7F 3D F7");
  EXPECT_EQ(messages[5].bytes, "41 10 42 12 40 01 30 04 0B F7");
  // The voice reserve in the order of the part blocks: channel 10, then 1.
  EXPECT_EQ(messages[20].bytes, "41 10 42 12 40 01 10 08 02 " + zeros(14) + " 25 F7");
  EXPECT_EQ(messages[21].data.substr(0, 5), "00 10");  // block 0: channel 10
  EXPECT_EQ(messages[21 + 10 * 9].head, "40 1A 00: 35");
  EXPECT_EQ(messages[21 + 10 * 9].data.substr(0, 5), "08 00");  // block A: channel 11
  const std::vector<Sent> drums(messages.end() - 8, messages.end());
  EXPECT_EQ(drums[0].data.substr(0, 2), "64");
  EXPECT_EQ(drums[3].data.substr(81 * 3), "11");
  EXPECT_EQ(drums[5].data.substr(0, 2), "40");
  for (const Sent& d : drums) EXPECT_EQ(d.data.find("55"), std::string::npos) << d.head;

  EXPECT_EQ(c.listing.tracks[1].back(), "192: end |");
  EXPECT_EQ(c.events(2)[0], "192: 90 3C 64");
  expect_time_for_each(c, messages, 192, 48);
}

TEST(ControlFiles, AControlFileIsNamedInMessagesWithItsControlBytesEscaped) {
  // The name is the song's own bytes: an escape sequence in it would command the terminal.
  Converted c = convert(rcp_file(song_naming("\x1b[2J.CM6", "A\tB.GSD")), {}, files({}));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.warnings, (Records{"the control file A\\tB.GSD that the song names is not beside "
                                 "it; the song is converted without it",
                                 "the control file \\x1b[2J.CM6 that the song names is not beside "
                                 "it; the song is converted without it"}));
}

TEST(ControlFiles, TheSecondGsFileGoesToTheSecondPort) {
  // G36: the GS files of both ports and an MT-32 file, each module reset before its settings.
  SongPlan song = song_naming("MT32.CM6", "A.GSD", "B.GSD");
  Converted c = convert(
      g36_file(song), {},
      files({{"A.GSD", blank_gsd()}, {"B.GSD", blank_gsd()}, {"MT32.CM6", blank_cm6(false)}}));
  ASSERT_TRUE(c.ok) << c.error;
  Records order;
  std::string port_tick;
  for (const std::string& r : c.listing.tracks[1]) {
    const std::string tick = r.substr(0, r.find(':'));
    if (r.find(": FF 21 | ") != std::string::npos) {
      order.push_back("port " + r.substr(r.size() - 2));
      port_tick = tick;
    } else if (r.find(" 00 7F 00 41 F7") != std::string::npos ||
               r.find(" 7F 00 00 00 01 F7") != std::string::npos) {
      order.push_back(r.find(" 42 12 ") != std::string::npos ? "GS reset" : "MT-32 reset");
      // A port meta goes with the message it names the port of.
      if (order.size() > 1 && order[order.size() - 2].rfind("port", 0) == 0) {
        EXPECT_EQ(tick, port_tick) << order.back();
      }
    }
  }
  EXPECT_EQ(order,
            (Records{"port 00", "GS reset", "port 01", "GS reset", "port 00", "MT-32 reset"}));
  EXPECT_EQ(sent(c).size(), 2 * 173u + 85u);
}

TEST(ControlFiles, ANegativeTickShiftMovesATrackIntoTheSetupMeasure) {
  SongPlan song = song_naming("", "SC55.GSD");
  song.tracks[0].step_shift = 0xFB;  // -5
  Converted c = convert(rcp_file(song), {}, files({{"SC55.GSD", blank_gsd()}}));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_TRUE(c.warnings.empty()) << c.warnings[0];  // nothing is moved to the first tick
  EXPECT_EQ(c.events(2), (Records{"187: 90 3C 64", "227: 90 3C 00"}));
}

}  // namespace
}  // namespace rcp_testing
