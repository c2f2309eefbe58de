#include "libs/rcp/setup_measure.h"

#include <gtest/gtest.h>

#include "libs/rcp/roland_dt1.h"

namespace rcp {
namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kMt32Reset = roland_dt1(kMt32Model, roland_address(0x7F, 0, 0), {"\0", 1});
const Bytes kGsReset = roland_dt1(kGsModel, roland_address(0x40, 0, 0x7F), {"\0", 1});
const Bytes kReverb = roland_dt1(kGsModel, roland_address(0x40, 1, 0x30), "\x04");

TEST(SetupMeasure, WhatEachMessageTakes) {
  struct Case {
    Bytes message;
    int64_t microseconds;
  } cases[] = {
      {kMt32Reset, 11 * 320 + 420000},
      {roland_dt1(kMt32Model, roland_address(0x04, 0x01, 0x76), "\x01\x02"), 12 * 320 + 40000},
      {roland_dt1(kMt32Model, roland_address(0x20, 0, 0), "\x01"), 11 * 320 + 40000},
      // The PCM part of a CM-64 needs no more than any other module.
      {roland_dt1(kMt32Model, roland_address(0x51, 0, 0), "\x01"), 11 * 320 + 20000},
      {kGsReset, 11 * 320 + 50000},
      {kReverb, 11 * 320 + 20000},
      {{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, 9 * 320 + 20000},
  };
  for (const Case& c : cases) EXPECT_EQ(message_microseconds(c.message), c.microseconds);
}

TEST(SetupMeasure, WholeMeasuresOfTheFirstMeterAtLeastFourBeatsLong) {
  struct Case {
    int timebase;
    Meter first;
    size_t messages;
    int64_t length;
  } cases[] = {
      {48, {4, 4}, 1, 192},  {48, {3, 4}, 1, 144}, {48, {6, 8}, 1, 144}, {48, {2, 4}, 1, 192},
      {48, {5, 4}, 1, 240},  {48, {3, 8}, 1, 216}, {48, {2, 2}, 1, 192}, {480, {4, 4}, 1, 1920},
      {1, {4, 4}, 10, 12},    // a tick for each message
      {30, {3, 16}, 1, 135},  // a measure is 22.5 ticks: two make a whole number
  };
  for (const Case& c : cases) {
    std::vector<SetupMessage> messages(c.messages, SetupMessage{kReverb, 0});
    SetupMeasure setup = lay_out_setup(messages, c.timebase, c.first, 500000);
    EXPECT_EQ(setup.length, c.length)
        << c.timebase << " " << c.first.numerator << "/" << c.first.denominator;
    EXPECT_EQ(setup.ticks.size(), c.messages);
  }
  EXPECT_EQ(lay_out_setup({}, 48, {}, 500000).length, 0);
}

TEST(SetupMeasure, TicksGoByTheTimeEachMessageTakes) {
  // 423520, 23520 and 23520 microseconds over 192 ticks: 172.8, 9.6 and 9.6 ticks, so the two short
  // ones, which need more for each tick they have, get the two ticks left over.
  std::vector<SetupMessage> messages = {{kMt32Reset, 0}, {kReverb, 0}, {kReverb, 0}};
  SetupMeasure at_120 = lay_out_setup(messages, 48, {4, 4}, 500000);
  EXPECT_EQ(at_120.ticks, (std::vector<int64_t>{0, 172, 182}));
  EXPECT_EQ(at_120.tempo, 0u);  // 118192 microseconds a beat are enough for the reset
  SetupMeasure at_600 = lay_out_setup(messages, 48, {4, 4}, 100000);
  EXPECT_EQ(at_600.ticks, at_120.ticks);
  EXPECT_EQ(at_600.tempo, 118192u);  // 423520 * 48 / 172, rounded up

  // Eight ticks at timebase 1 for five messages: each short one keeps its single tick, and the
  // reset gives up the two that were too many.
  messages.resize(5, {kReverb, 0});
  SetupMeasure tight = lay_out_setup(messages, 1, {4, 4}, 500000);
  EXPECT_EQ(tight.length, 8);
  EXPECT_EQ(tight.ticks, (std::vector<int64_t>{0, 4, 5, 6, 7}));
}

TEST(SetupMeasure, OfMessagesThatNeedAsMuchTheFirstIsServedFirst) {
  // Seven settings over 192 ticks: 27 each and three left over, one for each of the first three.
  SetupMeasure even = lay_out_setup(std::vector<SetupMessage>(7, {kReverb, 0}), 48, {4, 4}, 500000);
  EXPECT_EQ(even.ticks, (std::vector<int64_t>{0, 28, 56, 84, 111, 138, 165}));
  // Two resets and seven settings over 12 ticks at timebase 1: the resets' 5 ticks each are five
  // too many, given up in turn, the first reset first.
  std::vector<SetupMessage> messages(2, {kMt32Reset, 0});
  messages.resize(9, {kReverb, 0});
  SetupMeasure tight = lay_out_setup(messages, 1, {4, 4}, 500000);
  EXPECT_EQ(tight.length, 12);
  EXPECT_EQ(tight.ticks, (std::vector<int64_t>{0, 2, 5, 6, 7, 8, 9, 10, 11}));
}

}  // namespace
}  // namespace rcp
