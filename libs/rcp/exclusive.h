// System exclusive messages of the songs: the templates of the user and track exclusives with
// their placeholders and Roland checksums, and the parameter shortcuts of Roland, Yamaha and the
// DX/TX family.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace rcp {

enum class ExclusiveResult {
  kMade,
  kEmpty,      // the template holds no data
  kNoChannel,  // it asks for the channel of a track that plays on none
  kBadByte,    // it holds a byte that is no data and no placeholder
};

// The message (F0 ... F7) of exclusive data up to its first F7: 80 stands for the gate value, 81
// for the velocity, 82 for the channel (-1: none), 83 starts the checksum anew and 84 puts it in.
ExclusiveResult make_exclusive(std::string_view data, int gate, int velocity, int channel,
                               std::vector<uint8_t>& message);

// The checksum Roland's devices expect after the address and data of a message: of bytes adding
// up to `sum`, what brings their low seven bits to 0.
uint8_t roland_checksum(const uint8_t* bytes, size_t n);
uint8_t checksum_of_sum(unsigned sum);

// The message of a DX/TX/FB-01 shortcut (C0-CF) or an MKS-7 one (DC) on a channel 0-15; empty for
// a command without one (C4).
std::vector<uint8_t> shortcut_message(uint8_t command, int channel, int p1, int p2);

}  // namespace rcp
