/*
 * Builds the escaped text in one pass over the bytes, with short forms for four characters and two
 * hex digits for the other control characters.
 */
#include "libs/output/escaped_name.h"

namespace tool_output {

std::string escaped_text(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
    // below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        shown += "\\\\";
        break;
      case '\n':
        shown += "\\n";
        break;
      case '\t':
        shown += "\\t";
        break;
      case '\r':
        shown += "\\r";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          shown += "\\x";
          shown += kDigits[byte >> 4];
          shown += kDigits[byte & 0x0F];
        } else {
          shown += c;
        }
    }
  }
  return shown;
}

}  // namespace tool_output
