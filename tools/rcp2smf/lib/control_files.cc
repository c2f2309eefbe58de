/*
 * Lists the control files a song's header names, and tells by marks and length whether given bytes
 * are one of the asked kind. Neither function opens a file; the bytes come from the caller.
 */
#include "control_files.h"

namespace rcp {

std::vector<ControlFile> named_control_files(const Song& song) {
  std::vector<ControlFile> files;
  for (const std::string* gsd : {&song.gsd_name, &song.gsd2_name}) {
    if (!gsd->empty()) files.push_back({ControlKind::kGsd, *gsd});
  }
  if (!song.mtd_name.empty()) files.push_back({ControlKind::kMtd, song.mtd_name});
  if (!song.cm6_name.empty()) files.push_back({ControlKind::kCm6, song.cm6_name});
  return files;
}

bool is_control_file(ControlKind kind, std::string_view bytes) {
  auto holds = [&](size_t at, std::string_view text) {
    // The length is tested first because substr throws when `at` lies beyond the end, as it can in
    // a short file.
    return bytes.size() >= at + text.size() && bytes.substr(at, text.size()) == text;
  };
  if (!holds(0, "COME ON MUSIC")) return false;
  switch (kind) {
    case ControlKind::kGsd:
      return holds(0x0E, "GS CONTROL 1.0") && bytes.size() >= 0xA71;
    case ControlKind::kCm6:
    case ControlKind::kMtd:
      return holds(0x10, "R ") && (holds(0x12, "MT-32") || holds(0x12, "CM-64")) &&
             bytes.size() >= (kind == ControlKind::kCm6 ? 0x5843u : 0x4FE0u);
  }
  return false;
}

}  // namespace rcp
