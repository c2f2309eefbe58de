// The settings an MT-32 / CM-64 control file (CM6) holds, as the module's addresses take them.
#pragma once

#include <string_view>

#include "libs/rcp/roland_dt1.h"

namespace rcp {

// The runs of a checked CM6 file (see is_control_file), one a message, in the order the editor
// sent them: the system, the 64 timbres of the timbre memory, the rhythm setup in two parts, the
// patches and timbres of the parts, the patch memory in eight parts, then, for a CM-64, its PCM
// part's patches, patch memory in sixteen parts and system. The descriptions and the part volumes
// are the editor's own and not sent.
SettingRuns cm6_settings(std::string_view file);

}  // namespace rcp
