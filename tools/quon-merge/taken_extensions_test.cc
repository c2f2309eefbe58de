/*
 * Holds the extension list to file_kind() both ways: whatever is listed must be recognised, and
 * nine named extensions must be listed.
 */
#include "taken_extensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "convert/file_kinds.h"
#include "core/app_state.h"

namespace quon {
namespace {

TEST(TakenExtensions, AreEveryExtensionThatTheKindsTake) {
  const std::vector<std::string> taken = taken_extensions();
  auto upper = [](std::string text) {
    for (char& c : text) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
  };
  // Each is a file the merge takes with every switch on, and each extension it takes is one.
  AppState state;
  for (SwitchState SwitchSet::*switch_of : {&SwitchSet::rcp, &SwitchSet::sng, &SwitchSet::mm2,
                                            &SwitchSet::compiler, &SwitchSet::merger}) {
    state.switches.*switch_of = SwitchState::kOn;
  }
  for (const std::string& extension : taken) {
    // The list is in lower case, so each extension is raised before file_kind() is asked. The
    // state keeps its default slg_extension, the one taken_extensions() also reads.
    EXPECT_NE(file_kind(upper(extension), state.switches, state.slg_extension), FileKind::kNone)
        << extension;
  }
  for (const char* extension : {"mid", "slg", "rcp", "mcp", "r36", "g36", "g18", "sng", "mm2"}) {
    EXPECT_NE(std::find(taken.begin(), taken.end(), extension), taken.end()) << extension;
  }
  // "mid" is put in by hand, so a converter kind that also named it would make this 2.
  EXPECT_EQ(std::count(taken.begin(), taken.end(), "mid"), 1);
}

}  // namespace
}  // namespace quon
