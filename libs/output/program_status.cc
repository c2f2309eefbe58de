#include "libs/output/program_status.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tool_output {

int checked_standard_output(const char* program, int status) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  // A write that failed before, with nothing left to flush, leaves only the stream's flag.
  const int reason = !flushed && errno != 0 ? errno : EIO;
  if (flushed && std::ferror(stdout) == 0) return status;
  std::fprintf(stderr, "%s: standard output: %s\n", program, std::strerror(reason));
  return 1;
}

}  // namespace tool_output
