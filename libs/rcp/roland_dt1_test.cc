#include "libs/rcp/roland_dt1.h"

#include <gtest/gtest.h>

namespace rcp {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(RolandDt1, TheResetsAndAParameterWithTheirChecksums) {
  struct Case {
    uint8_t model;
    int address;
    std::string data;
    Bytes message;
  } cases[] = {
      {kGsModel,
       roland_address(0x40, 0x00, 0x7F),
       std::string(1, '\0'),
       {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}},
      {kMt32Model,
       roland_address(0x7F, 0x00, 0x00),
       std::string(1, '\0'),
       {0xF0, 0x41, 0x10, 0x16, 0x12, 0x7F, 0x00, 0x00, 0x00, 0x01, 0xF7}},
      // A sum of a multiple of 128 gives a checksum of 0, not 128.
      {kGsModel,
       roland_address(0x40, 0x01, 0x30),
       "\x0F",
       {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x0F, 0x00, 0xF7}},
  };
  for (const Case& c : cases) EXPECT_EQ(roland_dt1(c.model, c.address, c.data), c.message);
}

TEST(RolandDt1, ALongRunGoesInPiecesWhoseAddressesCarry) {
  // 300 bytes from 40 7F 10: stretches of 128 at 40 7F 10 and 41 00 10, then 44 at 41 01 10. The
  // second holds a byte no message can carry and is left out.
  std::string data(300, '\x01');
  data[130] = '\x80';
  std::vector<Bytes> messages;
  int left_out = 0;
  SettingRuns runs(data);
  runs.add(roland_address(0x40, 0x7F, 0x10), 0, data.size());
  append_dt1_messages(kGsModel, runs, 128, messages, left_out);
  EXPECT_EQ(left_out, 1);
  ASSERT_EQ(messages.size(), 2u);
  std::vector<std::string> heads;
  for (const Bytes& m : messages) {
    char head[32];
    snprintf(head, sizeof head, "%02X %02X %02X, %zu bytes", m[5], m[6], m[7], m.size() - 10);
    heads.push_back(head);
  }
  EXPECT_EQ(heads, (std::vector<std::string>{"40 7F 10, 128 bytes", "41 01 10, 44 bytes"}));
  EXPECT_EQ(messages[0][8], 0x01);
  EXPECT_EQ(messages[0][136], 0x31);  // the checksum of a sum of 0x14F
}

}  // namespace
}  // namespace rcp
