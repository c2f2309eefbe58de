// How many processors this process may run on, counted in the one home of such figures.
#pragma once

#include "libs/pool/work_limits.h"

namespace quon {

using pool::usable_processors;

}  // namespace quon
