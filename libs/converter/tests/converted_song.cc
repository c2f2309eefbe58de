/*
 * Lists a finished SMF as text records, one list for each track, and answers the tests' questions
 * by searching those records. read_back fills a Converted, and the other functions only read it. A
 * failed conversion is not listed, so its queries give empty results instead of reading past the
 * tracks.
 */
#include "libs/converter/tests/converted_song.h"

#include <cstdlib>
#include <utility>

namespace converter_testing {
namespace {

// The data bytes of a listed meta record "tick: FF tt | b b b".
std::vector<int> data_of(const std::string& record) {
  std::vector<int> data;
  size_t bar = record.find('|');
  if (bar == std::string::npos) return data;
  // For "0: FF 58 | 03 02 18 08" this starts at "03", two past the bar, and steps over two digits
  // and a space each time. A record with nothing after the bar gives no data.
  for (size_t at = bar + 2; at + 1 < record.size(); at += 3) {
    data.push_back(static_cast<int>(strtol(record.substr(at, 2).c_str(), nullptr, 16)));
  }
  return data;
}

// The conductor's metas of one type ("FF 58"), each "tick: " and what `show` makes of its data.
std::vector<std::string> conductor_metas(const Converted& converted, const std::string& type,
                                         std::string (*show)(const std::vector<int>&)) {
  std::vector<std::string> found;
  if (converted.listing.tracks.empty()) return found;
  for (const std::string& r : converted.listing.tracks[0]) {
    // The colon before and the bar after tie the match to the status, so equal bytes among the
    // data do not count.
    if (r.find(": " + type + " |") == std::string::npos) continue;
    found.push_back(r.substr(0, r.find(':')) + ": " + show(data_of(r)));
  }
  return found;
}

int tempo_of(const std::vector<int>& d) {
  // Three bytes, the highest first: 07 A1 20 gives 500000.
  return d[0] << 16 | d[1] << 8 | d[2];
}

}  // namespace

std::vector<std::string> Converted::events(size_t track) const {
  std::vector<std::string> kept;
  if (track >= listing.tracks.size()) return kept;
  for (const std::string& r : listing.tracks[track]) {
    // The " |" closes each pattern, so only these exact meta types are dropped; all other records
    // keep their order.
    if (r.find(": FF 03 |") != std::string::npos || r.find(": FF 21 |") != std::string::npos ||
        r.find(": end |") != std::string::npos) {
      continue;
    }
    kept.push_back(r);
  }
  return kept;
}

std::string Converted::name(size_t track) const {
  if (track >= listing.tracks.size()) return "";
  for (const std::string& r : listing.tracks[track]) {
    // The first name meta decides; later ones in the track are not looked at.
    if (r.find(": FF 03 |") == std::string::npos) continue;
    std::string text;
    for (int b : data_of(r)) text += static_cast<char>(b);
    return text;
  }
  return "";
}

bool Converted::warned(const std::string& text) const {
  for (const std::string& w : warnings) {
    if (w.find(text) != std::string::npos) return true;
  }
  return false;
}

Converted read_back(bool done, const converter::Report& report, std::string smf) {
  Converted c;
  c.ok = done;
  c.error = report.error;
  c.warnings = report.warnings;
  c.smf = std::move(smf);
  if (c.ok) {
    std::string error;
    // A conversion that claims success but wrote something unreadable is turned into a failure
    // here, so tests need only look at `ok`. Its warnings stay.
    if (!slg_testing::list_smf(c.smf, &c.listing, &error)) {
      c.ok = false;
      c.error = "the SMF does not read: " + error;
    }
  }
  return c;
}

std::vector<std::string> time_signatures(const Converted& converted) {
  return conductor_metas(converted, "FF 58", [](const std::vector<int>& d) {
    // The denominator is stored as an exponent: data 3, 2 shows as "3/4".
    return std::to_string(d[0]) + "/" + std::to_string(1 << d[1]);
  });
}

std::vector<std::string> tempo_microseconds(const Converted& converted) {
  return conductor_metas(converted, "FF 51",
                         [](const std::vector<int>& d) { return std::to_string(tempo_of(d)); });
}

std::vector<std::string> tempo_beats_per_minute(const Converted& converted) {
  return conductor_metas(converted, "FF 51", [](const std::vector<int>& d) {
    // Whole division drops the fraction: 500000 gives 120, but 500001 gives 119.
    return std::to_string(60000000 / tempo_of(d));
  });
}

}  // namespace converter_testing
