// Helpers of the tests: scratch directories, files, running programs, and midicsv as the
// independent reader of SMFs.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace slg_testing {

// A fresh directory, removed with everything in it when this goes.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Names in the directory, sorted.
  std::vector<std::string> names() const;

 private:
  std::string path_;
};

// Names in a directory, sorted, without "." and "..".
std::vector<std::string> names_in(const std::string& directory);

void write_file(const std::string& path, const std::string& data);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

struct ProgramResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs a program (found in PATH when the name holds no "/") in `directory` with `input` on its
// standard input.
ProgramResult run_program(const std::vector<std::string>& argv, const std::string& directory = ".",
                          const std::string& input = "");

// The full path of a program in PATH, empty when it is not installed.
std::string find_program(const std::string& name);

// What midicsv reads from an SMF: its header record and, per track, its "tick, event" records in
// file order. False when midicsv fails.
struct MidicsvView {
  std::string header;                              // "format, tracks, division"
  std::map<int, std::vector<std::string>> tracks;  // track from 1 -> "tick, event"
};
bool read_with_midicsv(const std::string& smf_path, MidicsvView* view, std::string* error);

// Where two sequences of records part: empty when they are equal, else the first record that
// differs with a few before and after it on either side.
std::string first_difference(const std::vector<std::string>& expected,
                             const std::vector<std::string>& actual);

// An SMF made by hand: the header and each track body in its MTrk chunk.
std::string smf_file(int format, int timebase, const std::vector<std::string>& tracks);
// Bytes from a list of their values.
std::string bytes(std::initializer_list<int> values);

// Where a text is not UTF-8: the offset of the first byte that begins no UTF-8 character, npos
// when there is none.
size_t first_non_utf8(std::string_view text);

// The text with two neighbouring channel event lines of a later track block swapped, each of
// another measure and neither a NOTE line (nor one that continuation lines extend): the same
// events, now out of time order. `from_end`: the pair nearest the end of the text, else the
// first. Empty when the text has no such pair.
std::string with_lines_out_of_order(const std::string& text, bool from_end);

// The path of the slgc program under test.
std::string slgc_path();

// Runs slgc with `args` in `dir`, with `input` on its standard input.
ProgramResult run_slgc(const std::vector<std::string>& args, const ScratchDirectory& dir,
                       const std::string& input = "");

}  // namespace slg_testing
