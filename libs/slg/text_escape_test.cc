#include "libs/slg/text_escape.h"

#include <gtest/gtest.h>

#include <cctype>

#include "libs/slg/tests/random_smf.h"
#include "libs/slg/tests/test_support.h"

namespace slg {
namespace {

std::string escaped(std::string_view text, TextEncoding encoding = TextEncoding::kShiftJis) {
  std::string out;
  append_escaped(text, 0, text.size(), &out, encoding);
  return out;
}

std::string unquoted(const std::string& inside, TextEncoding encoding = TextEncoding::kShiftJis) {
  std::string line = "\"" + inside + "\"";
  size_t position = 0;
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(read_quoted(line, &position, &bytes, &error, encoding)) << error;
  EXPECT_EQ(position, line.size());
  return std::string(bytes.begin(), bytes.end());
}

// Whether the merge would see more in a line of a text event than its two position separators:
// a third "|" outside double-byte characters (its lead bytes are 80-9F and E0-FF), a ":" anywhere
// (a channel mark), or "@beat" anywhere after lowering the ASCII letters (a meter).
bool misleads_the_merge(const std::string& line) {
  if (line.find(':') != std::string::npos) return true;
  int separators = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(line[i]);
    if ((b >= 0x80 && b <= 0x9F) || b >= 0xE0) {
      ++i;
    } else if (b == '|') {
      ++separators;
    }
  }
  if (separators != 2) return true;
  std::string lowered = line;
  for (char& c : lowered) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return lowered.find("@beat") != std::string::npos;
}

TEST(TextEscape, WritesOnlyWhatWouldMisleadAReaderAsEscapes) {
  struct Case {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"Hello, world", "Hello, world"},
      {"a:b|c@d", "a\\x3Ab\\x7Cc\\x40d"},
      {"\"q\" \\", "\\x22q\\x22 \\x5C"},
      {"\t\r\n\x7F", "\\x09\\x0D\\x0A\\x7F"},
      {"\x83\x7C", "\x83\x7C"},  // a double-byte character whose second byte is "|"
      {"\x95\x5C", "\x95\x5C"},  // ... whose second byte is a backslash
      {"\x81\x40", "\x81\x40"},  // the ideographic space
      {"\x81\x40"
       "beat",
       "\\x81\\x40beat"},        // which would make "@beat"
      {"\xB1\xB2", "\xB1\xB2"},  // half-width katakana
      {"\x81", "\\x81"},         // a lead byte with nothing after it
      {"\x81:", "\\x81\\x3A"},   // ... or no second byte after it
      {std::string("\x80\xA0\xFD\xFE\xFF", 5), "\\x80\\xA0\\xFD\\xFE\\xFF"},
      {std::string("\0", 1), "\\x00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escaped(c.text), c.escaped);
    EXPECT_EQ(unquoted(c.escaped), c.text);
  }
}

TEST(TextEscape, AnyBytesReadBackAndNeverMisleadTheMerge) {
  slg_testing::Random random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string text(static_cast<size_t>(random.below(40)), '\0');
    for (char& c : text) {
      // Mostly the bytes that matter: separators, "@beat", lead and second bytes.
      static const char kLikely[] = ":|@beatBEAT\\\"\x81\x40\x7C\x5C\x83\x95\xE0\xFC\xFD";
      c = random.percent(70) ? kLikely[random.below(sizeof kLikely - 1)]
                             : static_cast<char>(random.below(256));
    }
    std::string e = escaped(text);
    ASSERT_EQ(unquoted(e), text);
    // A line as written: position, keyword, then the text; and as the merge lowers it.
    ASSERT_FALSE(misleads_the_merge("   1|1|000 @TEXT \"" + e + "\"")) << e;
  }
}

TEST(TextEscape, PiecesKeepCharactersWholeAndStayWithinTheBudget) {
  std::string text;
  for (int i = 0; i < 50; ++i)
    text +=
        "\x83\x7C"
        "ab:\x81";
  std::string joined;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text_stretch_end(text, start, 20);
    ASSERT_GT(end, start);
    std::string stretch;
    append_escaped(text, start, end, &stretch);
    EXPECT_LE(stretch.size(), 20u);
    joined += unquoted(stretch);
    start = end;
  }
  EXPECT_EQ(joined, text);
  // A budget smaller than one escaped character still makes progress.
  EXPECT_EQ(text_stretch_end(":", 0, 1), 1u);
}

TEST(TextEscape, InUtf8CharactersAreWrittenInUtf8AndEverythingElseAsInShiftJis) {
  struct Case {
    std::string text;  // Shift-JIS bytes
    std::string escaped;
  } cases[] = {
      {"Hello, world", "Hello, world"},
      {"\x83\x73\x83\x41\x83\x6D", "ピアノ"},
      {"\x83\x7C\x95\x5C", "ポ表"},  // second bytes "|" and "\\" are no concern any more
      {"\x81\x40"
       "beat",
       "\u3000beat"},      // nor is "@beat"
      {"\xB1\xB2", "ｱｲ"},  // half-width katakana
      {"\x87\x40", "①"},   // NEC's special characters
      {"a:b|c@d\"", "a\\x3Ab\\x7Cc\\x40d\\x22"},
      {"\x81", "\\x81"},  // a lead byte with nothing after it
      {std::string("\x80\xA0\xFD\xFE\xFF\x00", 6), "\\x80\\xA0\\xFD\\xFE\\xFF\\x00"},
      {"\x85\x40", "\\x85\\x40"},  // a code without a character
      {"\xF0\x40", "\\xF0\\x40"},  // a user-defined character: private use in Unicode
      // Two codes of one character: UTF-8 goes back to only one of them, so the other stays
      // escaped (NEC's row 13 and the JIS symbols; NEC's and IBM's extension kanji).
      {"\x81\xE0\x87\x90", "≒\\x87\\x90"},
      {"\xFA\x5C\xED\x40", "纊\\xED\\x40"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escaped(c.text, TextEncoding::kUtf8), c.escaped);
    EXPECT_EQ(unquoted(c.escaped, TextEncoding::kUtf8), c.text) << c.escaped;
  }
}

TEST(TextEscape, InUtf8WhatIsNoUtf8OrHasNoShiftJisCodeIsRefused) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"\"\x82\xA0\"", "a byte that is no UTF-8 character in a text (write other bytes as \\xHH)"},
      {"\"\xC0\x80\"", "a byte that is no UTF-8 character in a text (write other bytes as \\xHH)"},
      {"\"\xE3\x81\"", "a byte that is no UTF-8 character in a text (write other bytes as \\xHH)"},
      {"\"😀\"", "\"😀\" has no Shift-JIS code (write the bytes meant as \\xHH)"},
  };
  for (const Case& c : cases) {
    size_t position = 0;
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(read_quoted(c.line, &position, &bytes, &error, TextEncoding::kUtf8)) << c.line;
    EXPECT_EQ(error, c.error);
  }
}

TEST(TextEscape, AnyBytesReadBackFromUtf8AndTheLinesAreUtf8) {
  slg_testing::Random random(11);
  for (int round = 0; round < 3000; ++round) {
    std::string text(static_cast<size_t>(random.below(40)), '\0');
    for (char& c : text) c = static_cast<char>(random.below(256));
    std::string e = escaped(text, TextEncoding::kUtf8);
    ASSERT_EQ(unquoted(e, TextEncoding::kUtf8), text) << e;
    const size_t bad = slg_testing::first_non_utf8(e);
    ASSERT_EQ(bad, std::string::npos) << "not UTF-8 at byte " << bad << " of " << e;
    ASSERT_FALSE(misleads_the_merge("   1|1|000 @TEXT \"" + e + "\"")) << e;
  }
}

TEST(TextEscape, BadEscapesAndOpenTextsAreRefused) {
  for (const char* line : {"\"abc", "\"a\\q\"", "\"a\\x4\"", "\"a\\", "\"\\xZZ\""}) {
    size_t position = 0;
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(read_quoted(line, &position, &bytes, &error)) << line;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace slg
