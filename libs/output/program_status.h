// How a shipped program starts and ends: it starts with its descriptors 0 to 2 open
// (open_standard_descriptors, standard_descriptors.h), and the status it ends with checks what it
// wrote to standard output and leaves no exception unsaid. stdio keeps a write error to itself
// until the stream is flushed, so a program that only prints ("--help > /dev/full") would end
// with status 0 after losing all it printed; an exception that leaves main ends a program by
// abort (status 134).
#pragma once

#include <cstdio>
#include <exception>

#include "libs/output/standard_descriptors.h"  // open_standard_descriptors(), first thing in main

namespace tool_output {

// The status a program ends with once it has written to standard output: `status`, or 1 when
// what it wrote did not all reach standard output, after saying why on standard error
// ("PROGRAM: standard output: No space left on device").
int checked_standard_output(const char* program, int status);

// What `run()` returns, or 1 when it throws, after saying what it threw on standard error. The
// stack is unwound first, so that what its objects hold (a temporary file, a directory) goes;
// `before_telling` (a full-screen program's: give the terminal back) is called before the
// message.
template <class Run>
int status_of_run(const char* program, Run run, void (*before_telling)() = nullptr) {
  char what[512] = "an unexpected failure ended it";
  try {
    return run();
  } catch (const std::exception& error) {
    std::snprintf(what, sizeof what, "%s", error.what());
  } catch (...) {
  }
  if (before_telling != nullptr) before_telling();
  std::fprintf(stderr, "%s: %s\n", program, what);
  return 1;
}

}  // namespace tool_output
