// The RCP song of the demo directory, made here so that it is the project's own.
#pragma once

#include "libs/rcp/tests/song_builder.h"

namespace rcp_testing {

SongPlan demo_song();

}  // namespace rcp_testing
