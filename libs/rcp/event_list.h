// The events of a track as the conversion makes them: the converters' event list
// (libs/converter/event_list.h), named here as rcp's own.
#pragma once

#include "libs/converter/event_list.h"

namespace rcp {

using converter::EventList;
using converter::kMetaCuePoint;
using converter::kMetaKeySignature;
using converter::kMetaPort;
using converter::kMetaText;
using converter::kMetaTrackName;

}  // namespace rcp
