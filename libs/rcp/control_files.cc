#include "libs/rcp/control_files.h"

#include "libs/output/escaped_name.h"
#include "libs/rcp/cm6_settings.h"
#include "libs/rcp/gsd_settings.h"
#include "libs/rcp/roland_dt1.h"

namespace rcp {
namespace {

// The longest data a message takes: the GS settings in short stretches, the MT-32's as the editor
// sent them (none is longer than the first part of its rhythm setup).
constexpr size_t kLongestGsData = 128;
constexpr size_t kLongestMt32Data = 256;

struct ControlFile {
  ControlKind kind;
  std::string name;  // as the header spells it
  int port = 0;      // the port of the module it sets: 1 for the second GS file
};

// The control files the header names, in the order their settings are sent: GS first.
std::vector<ControlFile> named_control_files(const Song& song) {
  std::vector<ControlFile> files;
  if (!song.gsd_name.empty()) files.push_back({ControlKind::kGsd, song.gsd_name, 0});
  if (!song.gsd2_name.empty()) files.push_back({ControlKind::kGsd, song.gsd2_name, 1});
  if (!song.mtd_name.empty()) files.push_back({ControlKind::kMtd, song.mtd_name, 0});
  if (!song.cm6_name.empty()) files.push_back({ControlKind::kCm6, song.cm6_name, 0});
  return files;
}

}  // namespace

bool is_control_file(ControlKind kind, std::string_view bytes) {
  auto holds = [&](size_t at, std::string_view text) {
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

std::vector<SetupMessage> control_file_messages(const Song& song, const ControlFileReader& read,
                                                Report& report) {
  std::vector<SetupMessage> setup;
  for (const ControlFile& file : named_control_files(song)) {
    std::optional<std::string> bytes = read(file.name);
    // The name is the song's bytes, shown as every tool shows what it quotes of its input.
    const std::string shown = tool_output::escaped_name(file.name);
    if (!bytes) {
      report.warn("the control file " + shown +
                  " that the song names is not beside it; the song is converted without it");
      continue;
    }
    if (!is_control_file(file.kind, *bytes)) {
      report.warn(shown + " is not the control file the song names; it is left out");
      continue;
    }
    if (file.kind == ControlKind::kMtd) {
      report.warn("the settings of the control file " + shown +
                  " are not converted; the song is converted without them");
      continue;
    }
    // Each module is reset first, so that it ends in the file's state whatever it held before.
    const bool gs = file.kind == ControlKind::kGsd;
    const uint8_t model = gs ? kGsModel : kMt32Model;
    const SettingRuns runs = gs ? gsd_settings(*bytes) : cm6_settings(*bytes);
    std::vector<std::vector<uint8_t>> messages;
    messages.reserve(runs.runs().size() + 1);  // a run rarely takes more than one
    messages.push_back(gs ? roland_dt1(model, roland_address(0x40, 0x00, 0x7F), {"\0", 1})
                          : roland_dt1(model, roland_address(0x7F, 0x00, 0x00), {"\0", 1}));
    int left_out = 0;
    append_dt1_messages(model, runs, gs ? kLongestGsData : kLongestMt32Data, messages, left_out);
    if (left_out > 0) {
      report.warn("the control file " + shown + " holds values above 127 in " +
                  std::to_string(left_out) + " of its settings; they are left out");
    }
    setup.reserve(setup.size() + messages.size());
    for (std::vector<uint8_t>& m : messages) setup.push_back({std::move(m), file.port});
  }
  return setup;
}

}  // namespace rcp
