// The command line of slgc.
#pragma once

#include <string>

#include "libs/slg/text_encoding.h"

namespace slg {

struct Options {
  std::string input;   // "-" for standard input
  std::string output;  // empty: beside the input; "-" for standard output
  bool force = false;  // replace an existing SMF
  TextEncoding encoding = TextEncoding::kShiftJis;  // of the texts in the SLG text
  bool help = false;
  bool version = false;
};

// Options may stand before or after the file name ("slgc SONG.SLG -f"). False with a message
// for an unknown option or a missing or second file name.
bool parse_command_line(int argc, const char* const* argv, Options* options, std::string* error);

extern const char kUsage[];

}  // namespace slg
