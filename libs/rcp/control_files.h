// The control files a song names: the MT-32/CM-64 settings (CM6, MTD) and the GS settings (GSD)
// that the editor sent before the song. They are looked for beside the song, checked, and their
// settings made into the messages of a setup.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "libs/rcp/report.h"
#include "libs/rcp/song.h"

namespace rcp {

enum class ControlKind { kCm6, kMtd, kGsd };

// Whether `bytes` are a control file of this kind (its marks and its size).
bool is_control_file(ControlKind kind, std::string_view bytes);

// The bytes of a control file the song names (as the header spells it), or nothing when there is
// no such file.
using ControlFileReader = std::function<std::optional<std::string>(const std::string& name)>;

// A message of the setup and the port it goes to (0 or 1).
struct SetupMessage {
  std::vector<uint8_t> bytes;
  int port = 0;
};

// The messages of the control files the song names, in the order they are sent: for each GS file
// a GS reset and its settings on its port, then an MT-32 reset and the CM6 file's settings. A file
// that is missing or not what the song names, and an MTD file, whose settings are not converted,
// is left out with a warning.
std::vector<SetupMessage> control_file_messages(const Song& song, const ControlFileReader& read,
                                                Report& report);

}  // namespace rcp
