/*
 * Walks Shift-JIS text by whole characters to count or locate a single-byte one.
 */
#include "base/find_char.h"

#include "base/sjis.h"

namespace quon {

int FindChar(std::string_view text, int character, int n) {
  const unsigned char wanted = static_cast<unsigned char>(character & 0xFF);
  int count = 0;
  int position = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (is_wide_lead_byte(b)) {
      ++i;
      continue;
    }
    if (b != wanted) continue;
    ++count;
    position = static_cast<int>(i) + 1;
    // With n = 0 the walk runs to the end, since the count needs every match.
    if (n > 0 && count == n) break;
  }
  if (count == 0) return 0;
  return n == 0 ? count : position;
}

}  // namespace quon
