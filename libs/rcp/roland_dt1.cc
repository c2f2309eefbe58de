#include "libs/rcp/roland_dt1.h"

#include <algorithm>

#include "libs/rcp/exclusive.h"

namespace rcp {

std::vector<uint8_t> roland_dt1(uint8_t model, int address, std::string_view data) {
  std::vector<uint8_t> message;
  message.reserve(data.size() + 10);
  for (uint8_t b : {uint8_t{0xF0}, uint8_t{0x41}, uint8_t{0x10}, model, uint8_t{0x12}}) {
    message.push_back(b);
  }
  for (int shift : {14, 7, 0}) message.push_back(static_cast<uint8_t>(address >> shift & 0x7F));
  for (char c : data) message.push_back(static_cast<uint8_t>(c));
  message.push_back(roland_checksum(message.data() + 5, message.size() - 5));
  message.push_back(0xF7);
  return message;
}

void append_dt1_messages(uint8_t model, const std::vector<SettingRun>& runs, size_t longest,
                         std::vector<std::vector<uint8_t>>& messages, int& left_out) {
  for (const SettingRun& run : runs) {
    std::string_view data = run.data;
    for (size_t at = 0; at < data.size(); at += longest) {
      std::string_view stretch = data.substr(at, longest);
      if (std::any_of(stretch.begin(), stretch.end(),
                      [](char c) { return static_cast<uint8_t>(c) > 0x7F; })) {
        ++left_out;
        continue;
      }
      messages.push_back(roland_dt1(model, run.address + static_cast<int>(at), stretch));
    }
  }
}

}  // namespace rcp
