// How many processors this process may run on: those of its affinity mask (as `taskset` sets
// it), not all the machine has. Work side by side is counted from these.
#pragma once

namespace quon {

// At least 1.
int usable_processors();

}  // namespace quon
