#include "base/environment.h"

#include <cctype>
#include <cstdlib>

#include "base/sjis.h"

namespace quon {

std::string environment_value_text(std::string_view value) {
  std::string converted;
  return sjis_from_utf8(value, converted) ? converted : std::string(value);
}

Outcome expand_environment(std::string& line,
                           const std::function<std::string(std::string_view value)>& value_text,
                           const TextCatalogue& texts) {
  if (line.empty()) return Outcome::Done();
  std::string result;
  std::string name;
  bool inside = false;
  for (char c : line) {
    if (!inside) {
      if (c == '%') {
        inside = true;
        name.clear();
      } else {
        result += c;
      }
      continue;
    }
    if (c != '%') {
      name += c;
      continue;
    }
    inside = false;
    std::string shown = name;  // the message shows the name as the line had it, lowered
    for (char& ch : shown) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (name.empty() || name.find_first_of(" \t=") != std::string::npos) {
      return Outcome::Failed("%" + shown + "%" +
                             shown_text(texts, " : not a name of an environment variable."));
    }
    std::string upper = name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const char* value = std::getenv(upper.c_str());
    if (value == nullptr) {
      return Outcome::Failed("%" + shown + "%" +
                             shown_text(texts, " : failed to get environment variable."));
    }
    // The value keeps its case, since values name host paths; it joins a Shift-JIS line.
    result += value_text(value);
  }
  line = result;  // a reference still open at the end is dropped
  return Outcome::Done();
}

}  // namespace quon
