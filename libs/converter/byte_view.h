// The bytes of a song file as a reader looks at them: little-endian numbers at offsets, each
// read only where the caller has made sure it lies inside (has()).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace converter {

class ByteView {
 public:
  explicit ByteView(std::string_view data) : data_(data) {}
  size_t size() const { return data_.size(); }
  // Whether `n` bytes from `at` lie inside.
  bool has(size_t at, size_t n) const { return at <= data_.size() && n <= data_.size() - at; }
  int u8(size_t at) const { return static_cast<uint8_t>(data_[at]); }
  int s8(size_t at) const { return static_cast<int8_t>(data_[at]); }
  int u16(size_t at) const { return u8(at) | u8(at + 1) << 8; }
  int s16(size_t at) const { return static_cast<int16_t>(u16(at)); }
  uint32_t u32(size_t at) const {
    return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16;
  }
  std::string_view field(size_t at, size_t n) const { return data_.substr(at, n); }
  std::string_view data() const { return data_; }

 private:
  std::string_view data_;
};

}  // namespace converter
