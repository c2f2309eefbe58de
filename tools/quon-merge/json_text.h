// JSON texts for the plan that scripts read.
#pragma once

#include <string>
#include <string_view>

namespace quon {

// Bytes as a JSON string, quotes included. UTF-8 stays as it is, except that quotes, backslashes
// and control bytes are escaped; a byte that is no part of UTF-8 (a Shift-JIS text, a file name
// in another encoding) becomes \udcXX, XX being the byte, as Python's surrogateescape reads it
// back, so that the JSON stays valid and the bytes can be had again.
std::string json_string(std::string_view bytes);

// A number as JSON writes it: a whole one as its digits, any other in the fewest significant
// digits that read back as it.
std::string json_number(double value);

}  // namespace quon
