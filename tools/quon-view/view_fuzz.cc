// libFuzzer target: quon-view on any file. Bytes that slgc's reader takes as an SMF are mapped and
// their picture taken to every zoom, with the cursor at both ends and on every lane, and their SLG
// text shown; any other bytes are shown as text from top to bottom. Nothing may crash or read or
// write outside the grid. An input whose first byte is odd becomes the body of the one track of
// an SMF whose timebase the first byte gives, so that the fuzzer reaches the map from the start.
//
// Each input is cheap, so that a long run reaches millions of them: the bytes stay in memory (no
// file, no process: the player is never started), the grid is small for most inputs, and the
// first byte chooses which one of the states the keys reach is drawn.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/quon-view/viewer.h"
#include "ui/screen.h"

namespace {

using namespace quon;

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
  // Drawing is most of what an input costs, and it is the same on any grid: most inputs are
  // drawn on a small one (of odd sizes), one in four on one of the terminal's sizes.
  if (size == 0 || (data[0] & 6) == 0) {
    ResizeScreen(12, 40);
  } else if ((data[0] & 6) == 6) {
    ResizeScreen(25 + data[0] % 7, 80 + data[0] % 13);
  } else {
    ResizeScreen(6 + data[0] % 11, 21 + data[0] % 37);
  }
  quon::ViewedFile file;
  file.path = file.name = "FUZZ.MID";
  file.bytes = size > 0 && (data[0] & 1) ? as_smf(data, size)
                                         : std::string(reinterpret_cast<const char*>(data), size);
  map_viewed_file(file);
  Viewer viewer;
  open_viewer(std::move(file), viewer);
  // Never "p": the player is not for the fuzzer. The keys go to the zooms' ends and into the
  // text; one state is drawn, the one that bits 3 and 4 of the first byte choose: the start, the
  // most zoomed in at the end, the most zoomed out on the lanes below, or the text (an SMF's SLG
  // text) at its end and across. Drawing is most of what an input costs, so each input draws
  // one of the states, and the fuzzer's mutations reach them all; the SLG text is made only
  // where it is drawn.
  const int chosen = size > 0 ? (data[0] >> 3) & 3 : 0;
  static const struct {
    std::vector<std::string> keys;
    int state;  // the state the keys end in: drawn when chosen, and the keys stop there
  } groups[] = {
      {{special(kKeyHelp), "+", "+", "+", "+", "+", special(kKeyLeft)}, 1},
      {{special(kKeyRollDown), "-", "-", "-", "-", "-"}, 0},
      {{"-", "-", "-", "-", "-", "-", special(kKeyHelp), special(kKeyDown), special(kKeyDown)}, 2},
      {{special(kKeyRollUp), special(kKeyHome), "t", special(kKeyHelp), special(kKeyRight),
        special(kKeyRollDown)},
       3},
  };
  if (chosen == 0) draw_viewer(viewer);
  for (const auto& group : groups) {
    if (chosen == 0) break;
    for (const std::string& key : group.keys) {
      if (!act_on_view_key(viewer, key)) {
        close_viewer(viewer);
        return 0;
      }
    }
    if (group.state == chosen) {
      draw_viewer(viewer);
      break;
    }
  }
  close_viewer(viewer);
  return 0;
}
