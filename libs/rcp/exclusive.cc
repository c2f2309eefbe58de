/*
 * Builds whole System Exclusive messages, F0 to F7, in two ways: make_exclusive expands a byte
 * template, filling in placeholders and keeping a running sum for its checksum, while
 * shortcut_message fills a fixed layout chosen by a command byte. The checksum rule sits in
 * checksum_of_sum, which the template expansion and roland_checksum share. Nothing is kept between
 * calls.
 */
#include "libs/rcp/exclusive.h"

namespace rcp {

// The outer mask matters when the low bits are already 0: the result would otherwise be 80, which
// is no data byte. For 40 00 7F 00 the sum is BF, its low seven bits 3F, and the checksum 41.
uint8_t checksum_of_sum(unsigned sum) {
  return static_cast<uint8_t>((0x80 - (sum & 0x7F)) & 0x7F);
}

// On any result but kMade the message is unfinished, without its F7, and must not be sent.
ExclusiveResult make_exclusive(std::string_view data, int gate, int velocity, int channel,
                               std::vector<uint8_t>& message) {
  message.assign(1, 0xF0);
  unsigned sum = 0;
  auto put = [&](int value) {
    message.push_back(static_cast<uint8_t>(value));
    sum += static_cast<unsigned>(value);
  };
  for (char c : data) {
    auto b = static_cast<uint8_t>(c);
    if (b == 0xF7) break;
    if (b < 0x80) {
      put(b);
      continue;
    }
    switch (b) {
      case 0x80:
        put(gate);
        break;
      case 0x81:
        put(velocity);
        break;
      case 0x82:
        if (channel < 0) return ExclusiveResult::kNoChannel;
        put(channel);
        break;
      case 0x83:
        sum = 0;
        break;
      case 0x84:
        // The checksum joins the sum too and brings its low seven bits to 0, so a later 84 covers
        // only what follows this one.
        put(checksum_of_sum(sum));
        break;
      default:
        return ExclusiveResult::kBadByte;
    }
  }
  // Data that starts with F7 or holds only 83 ends here too.
  if (message.size() == 1) return ExclusiveResult::kEmpty;
  message.push_back(0xF7);
  return ExclusiveResult::kMade;
}

uint8_t roland_checksum(const uint8_t* bytes, size_t n) {
  unsigned sum = 0;
  for (size_t i = 0; i < n; ++i) sum += bytes[i];
  return checksum_of_sum(sum);
}

std::vector<uint8_t> shortcut_message(uint8_t command, int channel, int p1, int p2) {
  auto b = [](int v) { return static_cast<uint8_t>(v & 0x7F); };
  const uint8_t yamaha = static_cast<uint8_t>(0x10 | channel);
  // Bit 7 of p1 reaches the sub-status of the DX7 shortcuts, whose parameters pass 127.
  auto dx = [&](int sub) {
    // With sub 00, a p1 of 155 (9B) gives the bytes 01 1B.
    return std::vector<uint8_t>{0xF0,  0x43,  yamaha, static_cast<uint8_t>(sub | (p1 >> 7 & 1)),
                                b(p1), b(p2), 0xF7};
  };
  auto plain = [&](int sub) {
    return std::vector<uint8_t>{0xF0, 0x43, yamaha, static_cast<uint8_t>(sub), b(p1), b(p2), 0xF7};
  };
  auto tx81z = [&](int parameter_group) {
    return std::vector<uint8_t>{0xF0,  0x43,  yamaha, 0x10, static_cast<uint8_t>(parameter_group),
                                b(p1), b(p2), 0xF7};
  };
  switch (command) {
    case 0xC0:
      return dx(0x08);  // DX7 function
    case 0xC1:
      return dx(0x00);  // DX voice parameter
    case 0xC2:
      return dx(0x04);  // DX performance
    case 0xC3:
      return plain(0x11);  // TX function
    case 0xC5:             // FB-01 parameter: the value in two nibbles, low first
      // p2 skips the 7-bit mask, so 5A goes out whole, as 0A 05.
      return {0xF0,
              0x43,
              yamaha,
              0x15,
              b(p1),
              static_cast<uint8_t>(p2 & 0x0F),
              static_cast<uint8_t>(p2 >> 4 & 0x0F),
              0xF7};
    case 0xC6:  // FB-01 system
      return {0xF0, 0x43, 0x75, static_cast<uint8_t>(channel), 0x10, b(p1), b(p2), 0xF7};
    case 0xC7:
      return plain(0x12);  // TX81Z VCED
    case 0xC8:
      return plain(0x13);  // TX81Z ACED
    case 0xC9:
      return plain(0x10);  // TX81Z PCED
    case 0xCA:
      return tx81z(0x7B);  // TX81Z system
    case 0xCB:
      return tx81z(0x7C);  // TX81Z effect
    case 0xCC:
      return plain(0x1B);  // DX7-II remote switch
    case 0xCD:
      return plain(0x18);  // DX7-II ACED
    case 0xCE:
      return plain(0x19);  // DX7-II PCED
    case 0xCF:
      return plain(0x1A);  // TX802 PCED
    case 0xDC:             // MKS-7
      // The channel fills a byte of its own here instead of sharing one with 0x10.
      return {0xF0, 0x41, 0x32, static_cast<uint8_t>(channel), b(p1), b(p2), 0xF7};
    default:
      return {};
  }
}

}  // namespace rcp
