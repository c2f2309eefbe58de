// libFuzzer target: quon-view on any file. Bytes that slgc's reader takes as an SMF are mapped and
// their picture drawn at every zoom, with the cursor at both ends and on every lane, and their SLG
// text shown; any other bytes are shown as text from top to bottom. Nothing may crash or read or
// write outside the grid. An input whose first byte is odd becomes the body of the one track of
// an SMF whose timebase the first byte gives, so that the fuzzer reaches the map from the start.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/quon-view/viewer.h"
#include "ui/screen.h"

namespace {

std::string as_smf(const uint8_t* data, size_t size) {
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  uint32_t n = static_cast<uint32_t>(body.size());
  int timebase = 1 + (data[0] >> 1) * 17;  // timebases from 1 to 2160
  return std::string("MThd\0\0\0\6\0\1\0\1", 12) + static_cast<char>(timebase >> 8) +
         static_cast<char>(timebase) + "MTrk" + static_cast<char>(n >> 24) +
         static_cast<char>(n >> 16) + static_cast<char>(n >> 8) + static_cast<char>(n) + body;
}

std::string special(uint8_t code) {
  return std::string{'\0', static_cast<char>(code)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quon;
  ResetScreen();
  if (size > 0 && (data[0] & 2)) ResizeScreen(31 + data[0] % 7, 97 + data[0] % 13);
  quon::ViewedFile file;
  file.path = file.name = "FUZZ.MID";
  file.bytes = size > 0 && (data[0] & 1) ? as_smf(data, size)
                                         : std::string(reinterpret_cast<const char*>(data), size);
  map_viewed_file(file);
  Viewer viewer;
  open_viewer(std::move(file), viewer);
  draw_viewer(viewer);
  // Never "p": the player is not for the fuzzer. The screen is drawn after each group of keys
  // (drawing is most of the time an input takes).
  const std::vector<std::vector<std::string>> groups = {
      {special(kKeyHelp), "+", "+", "+", "+", "+", special(kKeyLeft)},
      {special(kKeyRollDown), "-", "-", "-", "-", "-"},
      {"-", "-", "-", "-", "-", "-", special(kKeyHelp), special(kKeyDown), special(kKeyDown)},
      {special(kKeyRollUp), special(kKeyHome), "t"},
      {special(kKeyHelp), special(kKeyRight), special(kKeyRollDown)},
  };
  for (const std::vector<std::string>& keys : groups) {
    for (const std::string& key : keys) {
      if (!act_on_view_key(viewer, key)) {
        close_viewer(viewer);
        return 0;
      }
    }
    draw_viewer(viewer);
  }
  close_viewer(viewer);
  return 0;
}
