#include <string>

#include "host/dos_machine.h"
#include "host/dos_names.h"

namespace quon {

namespace {

// A name or mask spread over the 11 positions of the directory search: the name padded with
// blanks to 8, the extension to 3. In a mask "*" turns the rest of its part into "?", and what
// follows a "*" in that part no longer counts.
std::string fixed_positions(std::string_view text, bool is_mask) {
  std::string upper = dos_upper(text);
  std::string_view name = upper;
  std::string_view extension;
  if (upper != "." && upper != "..") {
    size_t dot = upper.find('.');
    if (dot != std::string::npos) {
      name = std::string_view(upper).substr(0, dot);
      extension = std::string_view(upper).substr(dot + 1);
    }
  }
  auto spread = [&](std::string_view part, size_t width) {
    std::string field(width, ' ');
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      if (is_mask && part[i] == '*') {
        field.replace(i, width - i, width - i, '?');
        break;
      }
      field[i] = part[i];
    }
    return field;
  };
  return spread(name, 8) + spread(extension, 3);
}

}  // namespace

bool dos_mask_matches(std::string_view mask, std::string_view dos_name) {
  std::string pattern = fixed_positions(mask, true);
  std::string name = fixed_positions(dos_name, false);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

}  // namespace quon
