// rcp2smf's row of the converters' table (libs/converter/converter_program.h): the program's
// name, usage and options, the largest song it reads, and its conversion of a song's bytes.
#pragma once

#include "libs/converter/converter_program.h"

namespace rcp {

extern const converter::ConverterRow kRcp2smf;

}  // namespace rcp
