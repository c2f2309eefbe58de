// How many processors this process may run on: those of its affinity mask (as `taskset` sets
// it), not all the machine has. What a tool spreads its work over is counted from these.
#pragma once

namespace tool_output {

// At least 1.
int usable_processors();

}  // namespace tool_output
