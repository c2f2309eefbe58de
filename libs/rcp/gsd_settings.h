// The settings a GS control file (GSD) holds, as a GS module's addresses take them.
#pragma once

#include <string_view>

#include "libs/rcp/roland_dt1.h"

namespace rcp {

// The runs of a checked GSD file (see is_control_file), in the order the editor sent them: master
// tune, volume, key shift and pan; the reverb and the chorus, a run for each parameter; the voice
// reserve; each part in the module's order of part blocks (the part on channel 10 first), its
// parameters, tone modify, scale tuning and controller blocks; then the two drum maps, a run over
// the notes for each of level, pan, reverb and chorus. The master fine and coarse tuning are not
// sent.
SettingRuns gsd_settings(std::string_view file);

}  // namespace rcp
