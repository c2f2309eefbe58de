// The configuration file quon.cfg: which tools exist and how to call them, the switches at start,
// the merge's work directory and the commands handed to the companion.
#pragma once

#include <string>
#include <string_view>

#include "base/outcome.h"
#include "core/app_state.h"

namespace quon {

// Reads quon.cfg from the companion's home directory (config_path is made that directory followed
// by "quon.cfg") into the switches, the tool commands and the [quon] settings of `state`. Fails
// with the line to show when the companion is not found, the file is missing or cannot be read,
// or a line names an environment variable that is not set.
Outcome read_configuration(AppState& state);

// Reads the configuration file that config_path names (a DOS path or a host path) without asking
// the companion: for programs that run the merge on their own.
Outcome read_configuration_file(AppState& state);

// The reading of the lines, exposed so that the rules can be tested line by line: the current
// section (0 before the first tag, then 1 @mid, 2 @rcp, 3 @sng, 4 @mm2, 5 @quon) and the work
// table of the tool sections, which reaches `state` only when the file is done.
struct ConfigurationReader {
  int section = 0;
  SwitchState switches[5] = {};  // 1..4 in section order
  std::string templates[5];
};
Outcome read_configuration_line(AppState& state, ConfigurationReader& reader, std::string line);
void finish_configuration(AppState& state, const ConfigurationReader& reader);

}  // namespace quon
