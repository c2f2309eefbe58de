/*
 * Cuts and trims raw bytes, with no regard to character bounds. A field without a zero byte is
 * taken whole.
 */
#include "libs/rcp/text_field.h"

namespace rcp {

std::string text_field(std::string_view field) {
  size_t end = field.find('\0');
  return std::string(field.substr(0, end));
}

std::string trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// True for an empty text as for one of blanks alone.
bool is_blank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace rcp
