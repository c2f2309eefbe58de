// How many threads the conversions done here spread their work over besides their own: counted
// in the one home of such figures.
#pragma once

#include "libs/pool/work_limits.h"

namespace quon {

using pool::work_threads;
using pool::WorkThreads;

}  // namespace quon
