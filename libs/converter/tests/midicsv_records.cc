/*
 * Flattens the tracks that midicsv lists into one sequence ordered by tick, keeping only the
 * wanted kinds. The tick is split off as a number for sorting and put back in front of the rest
 * afterwards.
 */
#include "libs/converter/tests/midicsv_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "libs/slg/tests/test_support.h"

namespace converter_testing {

std::vector<std::string> midicsv_records(const std::string& path,
                                         const std::vector<std::string>& kinds) {
  slg_testing::MidicsvView view;
  std::string error;
  std::vector<std::string> found;
  if (!slg_testing::read_with_midicsv(path, &view, &error)) {
    ADD_FAILURE() << error;
    return found;
  }
  std::vector<std::pair<long, std::string>> timed;
  for (const auto& [track, records] : view.tracks) {
    for (const std::string& r : records) {
      // "48, Note_on_c, 0, 60, 100" splits into the tick 48 and the rest, whose first field is the
      // kind.
      const size_t comma = r.find(", ");
      const std::string rest = r.substr(comma + 2);
      const std::string kind = rest.substr(0, rest.find(','));
      if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
      // The velocity is the last field.
      if (kind == "Note_on_c" && rest.substr(rest.rfind(", ") + 2) == "0") continue;
      timed.push_back({std::stol(r.substr(0, comma)), rest});
    }
  }
  // Compares numbers, so 96 comes before 480; being stable, it keeps the order of tracks and
  // records within a tick.
  std::stable_sort(timed.begin(), timed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [tick, rest] : timed) found.push_back(std::to_string(tick) + " " + rest);
  return found;
}

}  // namespace converter_testing
