// The command line of quon-view.
#pragma once

#include <string>
#include <vector>

#include "base/outcome.h"

namespace quon {

struct ViewOptions {
  std::vector<std::string> files;
  std::string render;  // a WAV file to write the song into, with no screen
  int bar = 1;         // where the rendered song begins
  bool help = false;
  bool version = false;
};

// Options may stand anywhere; "--" ends them. The message of a wrong command line otherwise.
Outcome parse_view_options(int argc, const char* const* argv, ViewOptions& options);

extern const char kViewUsage[];

}  // namespace quon
