// The control files a song names: the MT-32/CM-64 settings (CM6, MTD) and the GS settings (GSD)
// that the editor sent before the song. They are looked for beside the song and checked.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "report.h"
#include "song.h"

namespace rcp {

enum class ControlKind { kCm6, kMtd, kGsd };

struct ControlFile {
  ControlKind kind;
  std::string name;  // as the header spells it
};

// The control files the header names, in the order their settings are sent: GS first.
std::vector<ControlFile> named_control_files(const Song& song);

// Whether `bytes` are a control file of this kind (its marks and its size).
bool is_control_file(ControlKind kind, std::string_view bytes);

}  // namespace rcp
