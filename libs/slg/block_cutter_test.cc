/*
 * Cuts short texts in memory and compares the blocks with ones written out by hand. A helper reads
 * each block to its end and goes on until no next one begins, which gives the table test its
 * lists. The second test seeks back in the first block and reads its lines again.
 */
#include "libs/slg/block_cutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/slg/line_reader.h"

namespace slg {
namespace {

struct Cut {
  std::string text;
  uint64_t lines_before;
  int64_t number;
};

std::vector<Cut> cut(const std::string& text) {
  MemorySource in(text);
  BlockCutter cutter(in);
  std::vector<Cut> blocks;
  do {
    // `lines_before` is set when a block begins, but the number stays -1 until read_block takes
    // its @MTrk line.
    Cut block{"", cutter.lines_before(), -1};
    // No block is longer than the whole text, so this limit is never reached.
    EXPECT_TRUE(cutter.read_block(block.text, text.size() + 1));
    block.number = cutter.block_number();
    blocks.push_back(block);
  } while (cutter.next_block());
  return blocks;
}

TEST(BlockCutter, CutsATextAfterEachBlockAndWhereNoReaderGoesOn) {
  // Seven lines, so the next block has 7 before it; the six of `two` make 13 for the third.
  const std::string head =
      "%T\r\n@MThd\r\n@FORMAT 1\r\n@END\r\n@MTrk 1\r\n1|1|000 @TEMPO 90\r\n@END\r\n";
  const std::string two = "\r\n;x\r\n@MTrk 2\r\n1|1|000 @TEXT \"@END\"\r\n  @CH 2\r\n @end\r\n";
  // With no line feed after it the cutter takes kMaxLineLength + 2 bytes and ends the text; with
  // one it takes the whole line and goes on to @END.
  const std::string too_long(5000, '1');
  struct Case {
    const char* what;
    std::string text;
    std::vector<Cut> blocks;
  } cases[] = {
      {"blocks and what stands between them",
       head + two + "@MTrk 3\n1|1|000 ON C4 1\n@END",
       {{head, 0, 1}, {two, 7, 2}, {"@MTrk 3\n1|1|000 ON C4 1\n@END", 13, 3}}},
      {"fillers after the last block", head + "\r\n;\r\n", {{head, 0, 1}, {"\r\n;\r\n", 7, -1}}},
      {"Ctrl-Z ends the text",
       head + two + ";\r\n\x1A\r\n@MTrk 3\r\n",
       {{head, 0, 1}, {two, 7, 2}, {";\r\n\x1A\r\n", 13, -1}}},
      {"Ctrl-Z inside a block",
       head + "@MTrk 2\r\n\x1A\r\n@END\r\n",
       {{head, 0, 1}, {"@MTrk 2\r\n\x1A\r\n", 7, 2}}},
      {"a line outside every block",
       head + "1|1|000 ON C4 1\r\n@MTrk 2\r\n@END\r\n",
       {{head, 0, 1}, {"1|1|000 ON C4 1\r\n", 7, -1}}},
      {"an @MTrk inside a block",
       head + "@MTrk 2\r\n@MTrk 3\r\n@END\r\n",
       {{head, 0, 1}, {"@MTrk 2\r\n@MTrk 3\r\n", 7, 2}}},
      {"text after @END",
       head + "@MTrk 2\r\n@END x\r\n@MTrk 3\r\n@END\r\n",
       {{head, 0, 1}, {"@MTrk 2\r\n@END x\r\n", 7, 2}}},
      {"a line too long",
       head + "@MTrk 2\r\n" + too_long,
       {{head, 0, 1}, {"@MTrk 2\r\n" + too_long.substr(0, kMaxLineLength + 2), 7, 2}}},
      {"a line too long with its end, which the reader refuses",
       head + "@MTrk 2\r\n" + too_long + "\r\n@END\r\n",
       {{head, 0, 1}, {"@MTrk 2\r\n" + too_long + "\r\n@END\r\n", 7, 2}, {"", 10, -1}}},
      {"no header", "@MTrk 1\r\n@END\r\n", {{"@MTrk 1\r\n", 0, -1}}},
  };
  for (const Case& c : cases) {
    const std::vector<Cut> blocks = cut(c.text);
    ASSERT_EQ(blocks.size(), c.blocks.size()) << c.what;
    for (size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(blocks[i].text, c.blocks[i].text) << c.what << ", block " << i;
      EXPECT_EQ(blocks[i].lines_before, c.blocks[i].lines_before) << c.what << ", block " << i;
      EXPECT_EQ(blocks[i].number, c.blocks[i].number) << c.what << ", block " << i;
    }
  }
}

TEST(BlockCutter, GoesBackOnlyToTheLinesOfItsBlock) {
  const std::string head = "@MThd\n@END\n@MTrk 1\n";
  const std::string text = head + "1|1|000 @TEMPO 90\n@END\n@MTrk 2\n@END\n";
  MemorySource in(text);
  BlockCutter cutter(in);
  std::string first;
  ASSERT_TRUE(cutter.read_block(first, 100));
  EXPECT_FALSE(cutter.seek(3));
  // `head` is 19 bytes, the start of the lines after @MTrk 1.
  ASSERT_TRUE(cutter.seek(head.size()));
  std::string again;
  ASSERT_TRUE(cutter.read_block(again, 100));
  EXPECT_EQ(again, "1|1|000 @TEMPO 90\n@END\n");
  ASSERT_TRUE(cutter.next_block());
  // The count goes back to 3 with the seek, and the two lines read again make 5; without that they
  // would count twice and give 7.
  EXPECT_EQ(cutter.lines_before(), 5u);
}

}  // namespace
}  // namespace slg
