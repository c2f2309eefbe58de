// One whole conversion from a file into another, as the program slgc makes it: the same
// conversion code, so the same bytes. For programs that convert many files in one process.
#pragma once

#include <string>

#include "libs/slg/byte_stream.h"
#include "libs/slg/convert.h"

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
// `threads` above 1: the conversion spreads its work over that many threads besides this one.
bool convert_file(const std::string& input, const std::string& output, Direction direction,
                  Report* report, int threads = 1);

// The same from a source already open (named `input` in messages), leaving the complete output
// under its temporary name beside `output`: *temporary gets that path, for the caller to rename
// into place or remove. A failure leaves nothing.
bool convert_to_temporary(ByteSource& in, const std::string& input, const std::string& output,
                          Direction direction, Report* report, std::string* temporary,
                          int threads = 1);

}  // namespace slg
