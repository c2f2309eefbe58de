/*
 * Tests the plain text files of the DOS view: opening, creating, reading and writing lines, and
 * the codes for bad paths. The fixture mounts a scratch directory as drive C; tests act through
 * DOS names and then look at the host files directly, so name mapping and bytes are checked apart
 * from the code under test. Text is compared as raw bytes, with no change of encoding.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/sjis.h"
#include "host/dos_machine.h"
#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

std::string contents_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class DosTextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string setting = "C=" + t.path();
    std::string error;
    ASSERT_EQ(start_dos_machine(machine, setting.c_str(), t.path(), error), 0) << error;
  }
  // Hands out the code of the open through `status`; after a failed open no line is read, and
  // closing the unopened file does nothing.
  std::vector<std::string> read_all(std::string_view path, int& status) {
    DosTextFile file;
    std::vector<std::string> lines;
    status = dos_open_text(machine, path, file);
    std::string line;
    while (status == 0 && dos_read_line(file, line)) lines.push_back(line);
    dos_close(file);
    return lines;
  }
  ScratchDirectory t;
  DosMachine machine;
};

TEST_F(DosTextFiles, WrittenLinesEndInCrLfAndReadBackUnchanged) {
  // The lone 0x81 is a Shift-JIS lead byte without its second byte, and the CR inside a line is
  // not at its end; both must come back as they went in.
  std::vector<std::string> lines = {
      "%MIDIFILE ARRANGE FORM", "", sjis("表示 ソフト"), "tab\there", "\x81", "cr inside\rline"};
  DosTextFile file;
  ASSERT_EQ(dos_create_text(machine, "C:\\SMFmerge.SLG", file), 0);
  EXPECT_EQ(file.host_path, t / "SMFmerge.SLG");  // created as written
  for (const std::string& line : lines) dos_write_line(file, line);
  dos_close(file);
  EXPECT_EQ(file.file, nullptr);

  std::string expected;
  for (const std::string& line : lines) expected += line + "\r\n";
  EXPECT_EQ(contents_of(t / "SMFmerge.SLG"), expected);
  int status = -1;
  // The file was created in mixed case and is found here by a lower-case name without a drive.
  EXPECT_EQ(read_all("smfmerge.slg", status), lines);
  EXPECT_EQ(status, 0);
}

TEST_F(DosTextFiles, ReadsCrLfAndLfLines) {
  // An empty file has no lines, but a single "\n" has one empty line. The 0x1A mark ends the text
  // only when it stands alone in a last line without a line end. Its literal is split before "b",
  // which would otherwise be read as another hex digit.
  struct Case {
    std::string contents;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},  // the last line needs no line end
      {"a\n\n\nb\n", {"a", "", "", "b"}},
      {"", {}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\rb\n", {"a\rb"}},
      {"a\r\n\x1A", {"a"}},  // the end-of-file mark of old DOS editors
      {"\x1A"
       "b\n",
       {"\x1A"
        "b"}},
      {"\x95\x5C\r\n\x81", {"\x95\x5C", "\x81"}},  // Shift-JIS bytes pass untouched
  };
  for (const Case& c : cases) {
    t.file("in.txt", c.contents);
    int status = -1;
    EXPECT_EQ(read_all("IN.TXT", status), c.lines) << c.contents;
    EXPECT_EQ(status, 0);
  }
}

TEST_F(DosTextFiles, CreateReplacesTheFileTheViewNames) {
  t.file("Long Name.txt", "old\r\n");
  DosTextFile file;
  // The 8.3 name must lead back to the long-named host file and empty it; the count of one
  // directory entry below shows that no second file was made.
  ASSERT_EQ(dos_create_text(machine, "LONGNA~1.TXT", file), 0);
  dos_write_line(file, "new");
  dos_close(file);
  EXPECT_EQ(contents_of(t / "Long Name.txt"), "new\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.path()), {}), 1);

  ASSERT_EQ(dos_create_text(machine, sjis("曲.TXT"), file), 0);
  dos_close(file);
  EXPECT_TRUE(std::filesystem::exists(t / "曲.TXT"));  // a UTF-8 host name
}

TEST_F(DosTextFiles, BadPathsGiveDosErrorsAndTouchNothing) {
  t.directory("Dir");
  t.file("exists.txt", "keep");
  // Opening a FIFO for reading waits for a writer, so a wrong open here would hang the test rather
  // than fail it.
  ASSERT_EQ(mkfifo((t / "pipe").c_str(), 0644), 0);
  // The numbers are DOS codes: 0 success, 2 file not found, 3 path not found, 5 access denied. A
  // wildcard name gives 2 on opening but 3 on creating, as no file can be made under it.
  struct Case {
    std::string path;
    int open, create;
  } cases[] = {
      {"MISSING.TXT", 2, 0}, {"\\NOPE\\A.TXT", 3, 3}, {"DIR", 5, 5},
      {"PIPE", 5, 5},  // would block; never opened
      {"*.TXT", 2, 3},       {"A?.TXT", 2, 3},        {"DIR\\", 5, 3},
      {"...", 2, 3},         {"E:\\A.TXT", 3, 3},
  };
  for (const Case& c : cases) {
    DosTextFile file;
    // The open must come before the create, which really makes MISSING.TXT.
    EXPECT_EQ(dos_open_text(machine, c.path, file), c.open) << c.path;
    EXPECT_EQ(file.file, nullptr);
    EXPECT_EQ(dos_create_text(machine, c.path, file), c.create) << c.path;
    dos_close(file);
  }
  EXPECT_EQ(contents_of(t / "exists.txt"), "keep");
  // A file that was never opened has a null stream; reading reports the end, and writing and
  // closing do nothing.
  DosTextFile none;
  std::string line;
  EXPECT_FALSE(dos_read_line(none, line));
  dos_write_line(none, "nothing happens");
  dos_close(none);
}

}  // namespace

}  // namespace quon
