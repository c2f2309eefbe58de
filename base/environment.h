// "%" NAME "%" references to environment variables in the lines of the configuration file.
#pragma once

#include <string>

#include "base/outcome.h"

namespace quon {

// Replaces "%" NAME "%" by the value of the environment variable NAME (looked up in upper case).
// A reference still open at the end of the line is dropped. A variable that is not set, or a name
// that cannot be one (empty, or holding a blank or "="), fails with the message to show, and the
// line is left as it was.
Outcome expand_environment(std::string& line);

}  // namespace quon
