/*
 * Turns values into text that a shell reads back as single words, and splits a host file name at
 * its last dot before quoting each piece.
 */
#include "host/host_command.h"

namespace quon {

std::string shell_quote(std::string_view value) {
  static constexpr std::string_view kSafe =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._/:@%+=,-";
  if (value.find_first_not_of(kSafe) == std::string_view::npos) return std::string(value);
  std::string quoted = "'";
  for (char c : value) {
    if (c == '\'') {
      // A single quote cannot appear inside single quotes, so this closes them, adds an escaped
      // quote and opens them again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

void host_file_macros(const std::string& host_name, std::string& full, std::string& name,
                      std::string& extension) {
  size_t dot = host_name.find_last_of('.');
  std::string base = dot == std::string::npos || dot == 0 ? host_name : host_name.substr(0, dot);
  std::string ext = base.size() == host_name.size() ? "" : host_name.substr(dot + 1);
  full = shell_quote(host_name);
  name = shell_quote(base);
  extension = shell_quote(ext);
}

}  // namespace quon
