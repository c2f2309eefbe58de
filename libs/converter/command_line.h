// The command line every converter takes: `PROGRAM [options] FILE...`, with -o, -v, --help and
// --version, and the options of the converter itself, given as rows of a table.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace converter {

// An option of one converter beside those every converter takes.
struct OptionRow {
  std::string_view name;        // "--keep-muted"
  std::string_view value_name;  // "N" for an option with a value ("--loops N", "--loops=N")
  std::string_view help;        // its text in the usage; "\n" starts a further line
  // For an option with a value: empty when the value is good, else what is wrong with it
  // ("--loops takes a number from 1 to 99"). None: any value will do.
  std::string (*check)(std::string_view value) = nullptr;
};

struct CommandLine {
  std::vector<std::string> files;
  std::string output;   // empty: beside each file; "-" for standard output
  bool report = false;  // -v, --report: one line a song on what its conversion changed
  bool help = false;
  bool version = false;
  // The converter's own options as given, each with its value ("" for a switch); of an option
  // given twice the last counts.
  std::map<std::string, std::string, std::less<>> given;

  bool has(std::string_view name) const { return given.find(name) != given.end(); }
  // The option's value, or `fallback` where it is not given.
  std::string value(std::string_view name, std::string_view fallback) const;
};

// Options may stand before or after the file names. Empty when the line is good, else what is
// wrong with it: an unknown option, one without its value or with a bad one, no file, or -o
// with more than one file.
std::string parse_command_line(int argc, const char* const* argv, std::span<const OptionRow> rows,
                               CommandLine& line);

// The usage: "usage: PROGRAM [options] FILE...", `summary`, where the SMFs go, the options
// (every converter's and the rows), `notes`, the exit status.
std::string usage_text(std::string_view program, std::string_view summary,
                       std::span<const OptionRow> rows, std::string_view notes);

// `text` as a whole number from `low` to `high`; false when it is not one.
bool read_number(std::string_view text, int low, int high, int& number);

}  // namespace converter
