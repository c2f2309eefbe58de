#include "host/dos_placed_blocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace quon {
namespace {

// Lines of `count` bytes in all, each ended with CR LF.
std::string block_of(char letter, size_t count) {
  std::string lines;
  while (lines.size() + 10 <= count) lines += std::string(8, letter) + "\r\n";
  return lines;
}

TEST(DosPlacedBlocks, BlocksAndLinesStandInTheFileInTheirOrder) {
  ScratchDirectory dir;
  const std::string path = dir.path() + "/ARRANGE.SLG";
  DosTextFile file;
  file.file = std::fopen(path.c_str(), "wb");
  file.host_path = path;
  ASSERT_NE(file.file, nullptr);
  std::string expected;
  std::atomic<int> recycled = 0;  // copies end on several threads
  {
    DosLineWriter writer(file);
    DosPlacedBlocks placed(writer, file, 3, [&](std::string) { ++recycled; });
    writer.put("@MTrk 1");
    expected += "@MTrk 1\r\n";
    EXPECT_EQ(placed.whole_bytes(), expected.size());
    // Large blocks are copied in side by side, a small one is written as lines are.
    const size_t sizes[] = {3 << 20, 100, 2 << 20, 5 << 20};
    char letter = 'a';
    for (size_t size : sizes) {
      std::string block = block_of(letter++, size);
      expected += block;
      placed.place(std::move(block));
      EXPECT_LE(placed.whole_bytes(), expected.size());
      writer.put("@END");
      expected += "@END\r\n";
    }
    EXPECT_TRUE(placed.finish());
    EXPECT_EQ(placed.whole_bytes(), expected.size());
    EXPECT_EQ(writer.finish(), "");
  }
  EXPECT_EQ(recycled, 4);
  std::ifstream in(path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  EXPECT_TRUE(contents.str() == expected);
}

}  // namespace
}  // namespace quon
