/*
 * Each text goes into a scratch file, find_track_blocks scans it, and a DosLineReader then reads
 * one line from each offset the scan gave. A wrong offset therefore shows up as a wrong line, and
 * the scan is held to the line rules of the reader.
 */
#include "merge/track_blocks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/dos_text_checked.h"
#include "tests/support/scratch_directory.h"

namespace quon {
namespace {

// A header as the test reads it: its number and the line its block begins with ("" at the end of
// the text).
struct Header {
  int track;
  std::string first_line;
  bool operator==(const Header&) const = default;
};

std::vector<Header> headers_of(const std::string& contents) {
  ScratchDirectory dir;
  DosTextFile text;
  text.host_path = dir.file("T.SLG", contents);
  // Opened as binary, since the offsets count raw bytes and the cases depend on their CR and
  // Ctrl-Z bytes.
  text.file = std::fopen(text.host_path.c_str(), "rb");
  std::vector<TrackBlock> blocks;
  EXPECT_TRUE(find_track_blocks(text, blocks));
  std::vector<Header> headers;
  DosLineReader reader;
  for (const TrackBlock& block : blocks) {
    // The scan and the block before have moved the file, so each block seeks before its reader
    // starts. After "@MTrk 1\n" the offset is 8.
    std::fseek(text.file, static_cast<long>(block.first_line), SEEK_SET);
    reader.start(text);
    std::string_view line;
    // An empty line and the end of the text both give "".
    headers.push_back({block.track, reader.next(line) ? std::string(line) : ""});
  }
  std::fclose(text.file);
  return headers;
}

TEST(TrackBlocks, HeadersAreFoundAsTheLinesAreReadInTurn) {
  struct Case {
    const char* name;
    std::string text;
    // In text order, number 0 included: that header opens no block, so an "@MTrk 2" right after it
    // is both its first line and a header itself.
    std::vector<Header> headers;
  } cases[] = {
      {"CR LF",
       "@MThd\r\n@END\r\n@MTrk 1\r\n1|1|000 a\r\n@END\r\n@MTrk 2\r\n2|1|000 b\r\n@END\r\n",
       {{1, "1|1|000 a"}, {2, "2|1|000 b"}}},
      {"LF",
       "@MTrk 1\n1|1|000 a\n@END\n@MTrk 2\n2|1|000 b\n",
       {{1, "1|1|000 a"}, {2, "2|1|000 b"}}},
      {"blanks before keywords, lower case",
       "  @mtrk 3\r\n\r\n   1|1|000 a\r\n   @end\r\n   @MTRK 4\r\n x\r\n",
       {{3, ""}, {4, " x"}}},
      {"a header inside a block is a line of it",
       "@MTrk 1\r\n@MTrk 2\r\n1|1|000 @MTrk 5\r\n@END\r\n@MTrk 3\r\n",
       {{1, "@MTrk 2"}, {3, ""}}},
      {"a block numbered 0 is read as lines between blocks",
       "@MTrk 0\r\n@MTrk 2\r\nb\r\n@END\r\n@END\r\n@MTrk\r\n@MTrk 1\r\na\r\n",
       {{0, "@MTrk 2"}, {2, "b"}, {0, "@MTrk 1"}, {1, "a"}}},
      {"a line that starts with @END ends the block, a position does not",
       "@MTrk 1\r\n1|1|000 @END\r\n@MTrk 2\r\n@ENDX\r\n@MTrk 3\r\n",
       {{1, "1|1|000 @END"}, {3, ""}}},
      {"\"@\" inside lines", "a@MTrk 1\r\n x @MTrk 2\r\n@MTrk 3\r\nq@r\r\n", {{3, "q@r"}}},
      {"a Ctrl-Z ends the text", "@MTrk 1\r\na\r\n\x1A", {{1, "a"}}},
      {"a Ctrl-Z line before the end ends the text too",
       "@MTrk 1\r\n\x1A\r\n@END\r\n@MTrk 2\r\n\x1A",
       {{1, ""}}},
      {"so does one between blocks", "@MTrk 1\r\na\r\n@END\r\n\x1A\n@MTrk 2\r\n", {{1, "a"}}},
      {"a Ctrl-Z in a line is a byte of it",
       "@MTrk 1\r\n\x1A\x1A\r\n@END\r\n\x1A @MTrk 2\r\n@MTrk 3",
       {{1, "\x1A\x1A"}, {3, ""}}},
      {"the last line without its line end",
       "@MTrk 1\r\na\r\n@END\r\n@MTrk 7",
       {{1, "a"}, {7, ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(headers_of(c.text), c.headers) << c.name;
}

TEST(TrackBlocks, LinesLongerThanTheBlocksThatAreRead) {
  // Far beyond one read of the scan: a header after a long line, and a long header.
  const std::string long_line(3 << 20, 'x');
  // The "@" arrives in a later read than the start of its line, so the scan has to step back over
  // blanks it already passed.
  const std::string long_blanks(3 << 20, ' ');
  // This header line exceeds 6 MiB, so the buffer doubles from 1 to 8 MiB.
  std::string text = "@MTrk 1\r\n" + long_line + "\r\n@END\r\n" + long_blanks + "@MTrk 2 " +
                     long_line + "\r\nb\r\n@END\r\n@MTrk 3\r\nc\r\n";
  // Blocks 2 and 3 match only if the bytes already dropped from the buffer's front are counted in
  // their offsets.
  EXPECT_EQ(headers_of(text), (std::vector<Header>{{1, long_line}, {2, "b"}, {3, "c"}}));
}

}  // namespace
}  // namespace quon
