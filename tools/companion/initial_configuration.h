// `quon --init-config`: the default quon.cfg copied to the user's configuration directory, where
// the user edits it and quon reads it from then on.
#pragma once

#include <string>

#include "base/outcome.h"

namespace quon {

// Copies `source` to `target`, making the directories on the way (0700, as for the user's base
// directories). An existing `target` is never replaced, nor is anything left of a copy that
// failed.
Outcome copy_configuration(const std::string& source, const std::string& target);

}  // namespace quon
