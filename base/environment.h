// "%" NAME "%" references to environment variables in the lines of the configuration file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/message_catalogue.h"
#include "base/outcome.h"

namespace quon {

// A value as the line's text: converted to Shift-JIS, or kept as its bytes when it does not
// convert.
std::string environment_value_text(std::string_view value);

// Replaces "%" NAME "%" by the value of the environment variable NAME (looked up in upper case),
// as `value_text` writes it in the line: a caller that knows the host can write a path so that
// it is found again. A reference still open at the end of the line is dropped. A variable that
// is not set, or a name that cannot be one (empty, or holding a blank or "="), fails with the
// message to show, its words from `texts` (the screen's language), and the line is left as it was.
Outcome expand_environment(
    std::string& line,
    const std::function<std::string(std::string_view value)>& value_text = environment_value_text,
    const TextCatalogue& texts = TextCatalogue());

}  // namespace quon
