#include "libs/rcp/tests/conversion_check.h"

#include <cstdlib>

namespace rcp_testing {
namespace {

// The data bytes of a listed meta record "tick: FF tt | b b b".
std::vector<int> data_of(const std::string& record) {
  std::vector<int> data;
  size_t bar = record.find('|');
  if (bar == std::string::npos) return data;
  for (size_t at = bar + 2; at + 1 < record.size(); at += 3) {
    data.push_back(static_cast<int>(strtol(record.substr(at, 2).c_str(), nullptr, 16)));
  }
  return data;
}

std::string tick_of(const std::string& record) {
  return record.substr(0, record.find(':'));
}

// The conductor's metas of one type ("FF 58"), each "tick: " and what `show` makes of its data.
std::vector<std::string> conductor_metas(const Converted& converted, const std::string& type,
                                         std::string (*show)(const std::vector<int>&)) {
  std::vector<std::string> found;
  if (converted.listing.tracks.empty()) return found;
  for (const std::string& r : converted.listing.tracks[0]) {
    if (r.find(": " + type + " |") == std::string::npos) continue;
    found.push_back(tick_of(r) + ": " + show(data_of(r)));
  }
  return found;
}

}  // namespace

std::vector<std::string> Converted::events(size_t track) const {
  std::vector<std::string> kept;
  if (track >= listing.tracks.size()) return kept;
  for (const std::string& r : listing.tracks[track]) {
    if (r.find(": FF 03 |") != std::string::npos || r.find(": FF 21 |") != std::string::npos ||
        r.find(": end |") != std::string::npos) {
      continue;
    }
    kept.push_back(r);
  }
  return kept;
}

bool Converted::warned(const std::string& text) const {
  for (const std::string& w : warnings) {
    if (w.find(text) != std::string::npos) return true;
  }
  return false;
}

Converted convert(const std::string& file, const rcp::ConversionOptions& options,
                  const rcp::ControlFileReader& control_files, rcp::NameHint hint) {
  Converted c;
  rcp::Song song;
  rcp::Report report;
  rcp::ControlFileReader none = [](const std::string&) { return std::optional<std::string>(); };
  c.ok = rcp::read_song(file, hint, song, report) &&
         rcp::convert_song(song, options, control_files ? control_files : none, c.smf, report);
  c.error = report.error;
  c.warnings = report.warnings;
  if (c.ok) {
    std::string error;
    if (!slg_testing::list_smf(c.smf, &c.listing, &error)) {
      c.ok = false;
      c.error = "the SMF does not read: " + error;
    }
  }
  return c;
}

std::vector<std::string> time_signatures(const Converted& converted) {
  return conductor_metas(converted, "FF 58", [](const std::vector<int>& d) {
    return std::to_string(d[0]) + "/" + std::to_string(1 << d[1]);
  });
}

std::vector<std::string> tempos(const Converted& converted) {
  return conductor_metas(converted, "FF 51", [](const std::vector<int>& d) {
    return std::to_string(60000000 / (d[0] << 16 | d[1] << 8 | d[2]));
  });
}

}  // namespace rcp_testing
