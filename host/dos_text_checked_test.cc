#include "host/dos_text_checked.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/dos_machine.h"
#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

class DosTextChecked : public ::testing::Test {
 protected:
  // The scratch directory is both drive C and the working directory, so bare names in the tests
  // land there.
  void SetUp() override {
    std::string setting = "C=" + t.path();
    std::string error;
    ASSERT_EQ(start_dos_machine(machine, setting.c_str(), t.path(), error), 0) << error;
  }
  void put_file(const std::string& name, const std::string& contents) {
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read. Binary mode keeps CR and LF as given.
    std::ofstream(t / name, std::ios::binary) << contents;
  }
  std::string contents_of(const std::string& name) {
    std::ifstream in(t / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // The lines as the plain reader of the DOS view gives them.
  std::vector<std::string> read_plainly(const std::string& name) {
    DosTextFile file;
    EXPECT_EQ(dos_open_text(machine, name, file), kDosOk);
    std::vector<std::string> lines;
    for (std::string line; dos_read_line(file, line);) lines.push_back(line);
    dos_close(file);
    return lines;
  }
  std::vector<std::string> read_in_blocks(const std::string& name) {
    DosTextFile file;
    EXPECT_EQ(dos_open_text(machine, name, file), kDosOk);
    std::vector<std::string> lines;
    DosLineReader reader(file);
    // Each view holds only until the next call, so the line is copied into a string here.
    for (std::string_view line; reader.next(line);) lines.emplace_back(line);
    dos_close(file);
    return lines;
  }
  ScratchDirectory t;
  DosMachine machine;
};

// Texts around the reader's block of 64 KiB: lines that end, or whose CR and LF fall, at its edge,
// lines longer than a block, a last line without a line end, the Ctrl-Z mark.
TEST_F(DosTextChecked, TheBlockReaderGivesTheLinesOfThePlainReader) {
  const size_t block = size_t{1} << 16;
  const std::string long_line(3 * block + 7, 'x');
  const std::vector<std::string> texts = {
      "",
      "one line without an end",
      "a\r\nb\nc\r\n\r\n\nlast",
      "a\r\n\x1A",
      "a\r\n\x1A\r\n",
      "a\r\n\x1A\r\nafter the end\r\n",
      "a\n\x1A\r",
      "\x1A",
      "a\r\nb\rc\x1A"
      "d\r\n",
      std::string(block - 2, 'a') + "\r\n" + "next\r\n",
      std::string(block - 1, 'a') + "\r\n" + "next\r\n",
      std::string(block, 'a') + "\r\n" + "next",
      std::string(block - 1, 'a') + "\n" + std::string(block, 'b') + "\n",
      long_line + "\r\n" + long_line + "\r\n" + "tail",
      std::string("nul\0inside\r\n", 12) + "x",
  };
  for (size_t i = 0; i < texts.size(); ++i) {
    put_file("T.SLG", texts[i]);
    EXPECT_EQ(read_in_blocks("T.SLG"), read_plainly("T.SLG")) << "text " << i;
  }
}

TEST_F(DosTextChecked, OneReaderReadsOneFileAfterAnother) {
  put_file("A.SLG", "a1\r\na2\r\n");
  put_file("B.SLG", "b1\nb2");
  DosLineReader reader;
  std::vector<std::string> lines;
  for (const char* name : {"A.SLG", "B.SLG"}) {
    DosTextFile file;
    ASSERT_EQ(dos_open_text(machine, name, file), kDosOk);
    // The reader keeps a pointer to this file, which dies with the loop body, so start() must come
    // before the next call of next().
    reader.start(file);
    for (std::string_view line; reader.next(line);) lines.emplace_back(line);
    dos_close(file);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"a1", "a2", "b1", "b2"}));
}

// The writer's file is the plain writer's, for lines short and long, in one part or two.
TEST_F(DosTextChecked, TheBlockWriterWritesWhatThePlainWriterWrites) {
  const size_t block = size_t{1} << 16;
  // Short lines first, so that they pass through every size the gathering room grows by, one
  // of them longer than its first room; then lines about a block long and longer.
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) {
    lines.push_back(std::string(i == 50 ? 5000 : i % 97, static_cast<char>('f' + i % 7)));
  }
  lines.insert(lines.end(), {"", "@MTrk 1", std::string(block - 2, 'a'),
                             std::string(block - 3, 'b'), std::string(block + 5, 'c'), "",
                             std::string(100, 'd'), std::string(3 * block, 'e'), "end"});
  DosTextFile plain;
  ASSERT_EQ(dos_create_text(machine, "PLAIN.SLG", plain), kDosOk);
  for (const std::string& line : lines) dos_write_line(plain, line);
  dos_close(plain);

  DosTextFile file;
  ASSERT_EQ(dos_create_text(machine, "BLOCKS.SLG", file), kDosOk);
  {
    DosLineWriter writer(file);
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string_view line = lines[i];
      if (i % 2 == 0) {
        writer.put(line);
      } else {
        writer.put(line.substr(0, line.size() / 3), line.substr(line.size() / 3));
      }
    }
    EXPECT_FALSE(writer.failed());
    EXPECT_EQ(writer.finish(), "");
  }
  EXPECT_EQ(contents_of("BLOCKS.SLG"), contents_of("PLAIN.SLG"));
}

}  // namespace

}  // namespace quon
