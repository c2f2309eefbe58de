// The command line of quon-view.
#pragma once

#include <string>
#include <vector>

#include "base/outcome.h"
#include "tools/quon-view/shown_text.h"

namespace quon {

struct ViewOptions {
  std::vector<std::string> files;
  std::string render;                         // a WAV file to write the song into, with no screen
  int bar = 1;                                // where the rendered song begins
  CodingChoice coding = CodingChoice::kAuto;  // of the names and texts shown
  bool coding_given = false;                  // by --encoding, which QUON_VIEW_ENCODING yields to
  bool help = false;
  bool version = false;
};

// Options may stand anywhere; "--" ends them. The message of a wrong command line otherwise.
Outcome parse_view_options(int argc, const char* const* argv, ViewOptions& options);

// The coding QUON_VIEW_ENCODING chooses (its value `setting`, empty when unset) where
// --encoding did not; the message of a value that names none.
Outcome take_coding_setting(const std::string& setting, ViewOptions& options);

extern const char kViewUsage[];

}  // namespace quon
