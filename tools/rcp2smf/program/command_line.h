// The command line of rcp2smf.
#pragma once

#include <string>
#include <vector>

namespace rcp {

struct Options {
  std::vector<std::string> files;
  std::string output;  // empty: beside each file; "-" for standard output
  bool keep_muted = false;
  bool control_files = true;
  bool help = false;
  bool version = false;
};

// Options may stand before or after the file names. Empty when the line is good, else what is
// wrong with it: an unknown option, no file, or -o with more than one file.
std::string parse_command_line(int argc, const char* const* argv, Options& options);

extern const char kUsage[];

}  // namespace rcp
