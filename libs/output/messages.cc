/*
 * Builds messages as one string, with the file name escaped, and hands the finished line to
 * standard error in a single call.
 */
#include "libs/output/messages.h"

#include <cstdio>
#include <cstring>

#include "libs/output/escaped_name.h"

namespace tool_output {

std::string about_file(std::string_view name, std::string_view what) {
  std::string line = escaped_name(name);
  line += ": ";
  line += what;
  return line;
}

std::string about_file(std::string_view name, int error_number) {
  return about_file(name, std::strerror(error_number));
}

void tell(std::string_view program, std::string_view message) {
  std::string line(program);
  line += ": ";
  line += message;
  line += '\n';
  // Written by length, so a null byte would not cut it short.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace tool_output
