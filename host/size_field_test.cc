#include <gtest/gtest.h>

#include "host/dos_machine.h"

namespace quon {

namespace {

TEST(SizeField, NineCharactersForEverySize) {
  struct Case {
    uint64_t size;
    const char* field;
  } cases[] = {
      {0, "        0"},
      {1'234'567, "  1234567"},
      {999'999'999, "999999999"},
      {1'000'000'000, "   953.6M"},  // 953.67 MiB; the decimal is cut
      {1234ULL * 1048576 + 524288, "  1234.5M"},
      {999'999ULL * 1048576, "999999.0M"},
      {1ULL << 40, "  1024.0G"},  // a million MiB no longer fits
      {UINT64_MAX, " 16383.9P"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_size_field(c.size), c.field) << c.size;
  }
}

}  // namespace

}  // namespace quon
