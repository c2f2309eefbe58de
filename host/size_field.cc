#include <cstdio>

#include "host/dos_machine.h"

namespace quon {

std::string format_size_field(uint64_t size) {
  char text[32];
  if (size <= 999'999'999) {
    std::snprintf(text, sizeof text, "%9llu", static_cast<unsigned long long>(size));
    return text;
  }
  // The smallest unit that leaves the number with one decimal within nine places; the decimal is
  // cut, not rounded, so the field never shows more than there is.
  const char units[] = "MGTPE";
  uint64_t unit = 1ULL << 20;
  for (int i = 0;; ++i, unit <<= 10) {
    uint64_t whole = size / unit;
    uint64_t tenth = size % unit * 10 / unit;
    if (whole < 1'000'000 || units[i + 1] == 0) {
      std::snprintf(text, sizeof text, "%6llu.%llu%c", static_cast<unsigned long long>(whole),
                    static_cast<unsigned long long>(tenth), units[i]);
      return text;
    }
  }
}

}  // namespace quon
