// What a step of the conversion tells its caller: the fault that stopped it, and the things it
// passed over or changed on the way (the converters' report, libs/converter/report.h).
#pragma once

#include "libs/converter/report.h"

namespace rcp {

using converter::Report;

}  // namespace rcp
