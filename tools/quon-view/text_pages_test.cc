// The index of a text's lines: the same whatever stretches the text comes in, with line ends hidden
// and a DOS end-of-file mark left out, and lines found from their marks.
#include "tools/quon-view/text_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quon {

namespace {

// The lines a text shows, by the index.
std::vector<std::string> lines_of(const TextPages& pages) {
  std::vector<std::string> lines;
  for (size_t line = 0; line < pages.line_count(); ++line) lines.push_back(shown_line(pages, line));
  return lines;
}

TEST(TextPages, TheIndexIsTheSameWhateverPiecesTheTextComesIn) {
  std::string many;
  for (int line = 0; line < 200; ++line) many += std::to_string(line) + "\r\n";
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    int widest;
  } cases[] = {
      {"", {}, 0},
      {"one", {"one"}, 3},
      {"one\n", {"one"}, 3},
      {"one\r\ntwo\r\n", {"one", "two"}, 3},
      {"a\tb\n\n", {"a       b", ""}, 10},        // a tab counts as eight for the width
      {"text\r\n\x1A", {"text"}, 4},              // the end-of-file mark
      {"text\r\n\x1A\r\n", {"text", "\x1A"}, 4},  // a Ctrl-Z line that is not the last byte
      {"\x1A", {}, 0},
      // UTF-8 and Latin-1: é, which Shift-JIS lacks, as a Unicode cell.
      {"caf\xC3\xA9\n", {"caf\xFF" + std::string(1, '\0') + "\xE9"}, 5},
      {"caf\xE9\tx\n", {"caf\xFF" + std::string(1, '\0') + "\xE9    x"}, 13},
  };
  for (const Case& c : cases) {
    TextPages whole = cut_into_lines(c.text);
    EXPECT_EQ(lines_of(whole), c.lines) << c.text;
    EXPECT_EQ(whole.widest, c.widest) << c.text;
    for (size_t stretch : {size_t{1}, size_t{2}, size_t{3}}) {
      LineIndex index;
      for (size_t at = 0; at < c.text.size(); at += stretch) index.feed(c.text.substr(at, stretch));
      TextPages pages;
      index.finish(TextBytes(c.text), pages);
      EXPECT_EQ(lines_of(pages), c.lines) << c.text << " in stretches of " << stretch;
      EXPECT_EQ(pages.widest, c.widest) << c.text << " in stretches of " << stretch;
      EXPECT_EQ(pages.coding, whole.coding) << c.text << " in stretches of " << stretch;
    }
  }
  TextPages pages = cut_into_lines(many);
  ASSERT_EQ(pages.line_count(), 200u);
  EXPECT_EQ(pages.marks.size(), 4u);  // lines 0, 64, 128 and 192
  for (size_t line : {size_t{0}, size_t{63}, size_t{64}, size_t{127}, size_t{199}}) {
    EXPECT_EQ(shown_line(pages, line), std::to_string(line));
  }
}

TEST(TextPages, ALongLineIsShownAsFarAsItsLimit) {
  std::string text = std::string(kLongestShownLine + 100, 'x') + "\nnext\n";
  TextPages pages = cut_into_lines(text);
  EXPECT_EQ(pages.widest, static_cast<int>(kLongestShownLine));
  EXPECT_EQ(shown_line(pages, 0).size(), kLongestShownLine);
  EXPECT_EQ(shown_line(pages, 1), "next");
}

}  // namespace

}  // namespace quon
