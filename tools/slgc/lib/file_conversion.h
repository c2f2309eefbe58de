// One whole conversion from a file into another, as the program slgc makes it: the same
// conversion code, so the same bytes. For programs that convert many files in one process.
#pragma once

#include <string>

#include "convert.h"

namespace slg {

enum class Direction {
  kToText,  // an SMF into SLG text
  kToSmf,   // SLG text into an SMF
};

// Converts `input` into `output`, replacing it when it exists. The output is written beside
// itself under a temporary name (readable by its owner only) and renamed into place once
// complete, so a failure leaves no output and an existing one as it was. An input that is not
// what the direction reads is refused. On failure report->error is the line slgc would print
// after "slgc: ", naming the files by their paths; the warnings are the conversion's.
bool convert_file(const std::string& input, const std::string& output, Direction direction,
                  Report* report);

}  // namespace slg
