#include "json_text.h"

#include <gtest/gtest.h>

namespace quon {
namespace {

TEST(JsonText, StringsStayValidWhateverTheirBytes) {
  struct Case {
    std::string bytes;
    std::string json;
  } cases[] = {
      {"plain.mid", "\"plain.mid\""},
      {"a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
      {"line\nbreak\r\t\x01\x7F", "\"line\\nbreak\\r\\t\\u0001\\u007f\""},
      {"caf\xC3\xA9 \xE3\x81\x82 \xF0\x9F\x8E\xB5",
       "\"caf\xC3\xA9 \xE3\x81\x82 \xF0\x9F\x8E\xB5\""},
      // Shift-JIS, and what only looks like UTF-8: each byte that is no part of it on its own.
      {"\x83\x7C", "\"\\udc83|\""},
      {"\xC0\x80", "\"\\udcc0\\udc80\""},             // an overlong form
      {"\xED\xA0\x80", "\"\\udced\\udca0\\udc80\""},  // a surrogate
      {"\xE3\x81", "\"\\udce3\\udc81\""},             // cut short
      {"\xF5\x80\x80\x80x", "\"\\udcf5\\udc80\\udc80\\udc80x\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_string(c.bytes), c.json) << c.json;
}

TEST(JsonText, NumbersInTheirShortestForm) {
  EXPECT_EQ(json_number(100), "100");
  EXPECT_EQ(json_number(0), "0");
  EXPECT_EQ(json_number(1.25), "1.25");
  EXPECT_EQ(json_number(47.73794), "47.73794");
  EXPECT_EQ(json_number(480.0 / 384), "1.25");
  EXPECT_EQ(json_number(1784.0 / 192), "9.291666666666666");
}

}  // namespace
}  // namespace quon
