// A fixed-size text field of a song's header: up to its first NUL, without the blanks that pad it.
// The bytes stay as they are (Shift-JIS in these formats).
#pragma once

#include <string>
#include <string_view>

namespace mm2 {

inline std::string text_field(std::string_view bytes, size_t offset, size_t size) {
  if (offset >= bytes.size()) return "";
  std::string_view field = bytes.substr(offset, size);
  field = field.substr(0, field.find('\0'));
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  return std::string(field);
}

}  // namespace mm2
