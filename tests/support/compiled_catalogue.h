// A compiled catalogue (.mo) made in a test, as msgfmt lays one out: the header entry, then the
// texts in the order given, in either byte order. Test code only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quon {

constexpr const char* kUtf8Header = "Content-Type: text/plain; charset=UTF-8\n";

inline std::string compiled_catalogue(const std::vector<std::pair<std::string, std::string>>& texts,
                                      bool big_endian = false,
                                      const std::string& header = kUtf8Header) {
  std::vector<std::pair<std::string, std::string>> all = {{"", header}};
  all.insert(all.end(), texts.begin(), texts.end());
  const uint32_t count = static_cast<uint32_t>(all.size());
  std::string bytes;
  auto word = [&](uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      int shift = big_endian ? 8 * (3 - i) : 8 * i;
      bytes += static_cast<char>((value >> shift) & 0xFF);
    }
  };
  const uint32_t originals = 28, translations = originals + 8 * count;
  uint32_t at = translations + 8 * count;
  word(0x950412DE);
  word(0);
  word(count);
  word(originals);
  word(translations);
  word(0);  // no hash table
  word(at);
  std::string strings;
  std::vector<std::pair<uint32_t, uint32_t>> places[2];
  for (int side = 0; side < 2; ++side) {
    for (const auto& text : all) {
      const std::string& s = side == 0 ? text.first : text.second;
      places[side].push_back({static_cast<uint32_t>(s.size()), at});
      strings += s;
      strings += '\0';
      at += static_cast<uint32_t>(s.size()) + 1;
    }
  }
  for (int side = 0; side < 2; ++side) {
    for (const auto& [length, offset] : places[side]) {
      word(length);
      word(offset);
    }
  }
  return bytes + strings;
}

}  // namespace quon
