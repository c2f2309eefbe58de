#include "libs/rcp/roland_dt1.h"

#include <cstring>

#include "libs/rcp/exclusive.h"

namespace rcp {
namespace {

// The message around `data`, its checksum yet to come: a control file's settings are tens of
// kilobytes, so the data go in whole rather than byte by byte.
std::vector<uint8_t> dt1_without_checksum(uint8_t model, int address, std::string_view data) {
  std::vector<uint8_t> message(data.size() + 10);
  uint8_t* m = message.data();
  m[0] = 0xF0;
  m[1] = 0x41;
  m[2] = 0x10;
  m[3] = model;
  m[4] = 0x12;
  m[5] = static_cast<uint8_t>(address >> 14 & 0x7F);
  m[6] = static_cast<uint8_t>(address >> 7 & 0x7F);
  m[7] = static_cast<uint8_t>(address & 0x7F);
  if (!data.empty()) memcpy(m + 8, data.data(), data.size());
  m[data.size() + 9] = 0xF7;
  return message;
}

}  // namespace

std::vector<uint8_t> roland_dt1(uint8_t model, int address, std::string_view data) {
  std::vector<uint8_t> message = dt1_without_checksum(model, address, data);
  message[data.size() + 8] = roland_checksum(message.data() + 5, data.size() + 3);
  return message;
}

void append_dt1_messages(uint8_t model, const SettingRuns& runs, size_t longest,
                         std::vector<std::vector<uint8_t>>& messages, int& left_out) {
  for (const SettingRuns::Run& run : runs.runs()) {
    const std::string_view data = runs.data(run);
    for (size_t at = 0; at < data.size(); at += longest) {
      std::string_view stretch = data.substr(at, longest);
      // One pass over the data both looks for a byte above 7F and adds them up for the checksum.
      unsigned sum = 0;
      size_t i = 0;
      for (; i < stretch.size() && static_cast<uint8_t>(stretch[i]) < 0x80; ++i) {
        sum += static_cast<uint8_t>(stretch[i]);
      }
      if (i < stretch.size()) {
        ++left_out;
        continue;
      }
      const int address = run.address + static_cast<int>(at);
      messages.push_back(dt1_without_checksum(model, address, stretch));
      sum +=
          static_cast<unsigned>((address >> 14 & 0x7F) + (address >> 7 & 0x7F) + (address & 0x7F));
      messages.back()[stretch.size() + 8] = checksum_of_sum(sum);
    }
  }
}

}  // namespace rcp
