// libFuzzer target: quon-view on any file. Bytes that slgc's reader takes as an SMF are mapped and
// their picture taken to every zoom, with the cursor at both ends and on every lane, and their SLG
// text shown; any other bytes are shown as text from top to bottom. Nothing may crash or read or
// write outside the grid. An input whose first byte is odd becomes the body of the one track of
// an SMF whose timebase the first byte gives, so that the fuzzer reaches the map from the start.
//
// Each input is cheap, so that a long run reaches millions of them: the bytes stay in memory (no
// file, no process: the player is never started), the grid is small for most inputs, and the
// first byte chooses which of the states the keys reach are drawn.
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

// What a drawing of the viewer shows; a drawing that would show the same again is left out.
struct Shown {
  ViewMode mode = ViewMode::kText;
  int zoom = 0;
  int64_t first_slice = -1, cursor = -1;
  int first_lane = -1, lane = -1;
  size_t first_line = 0;
  int first_cell = 0;
  std::string message;
  bool operator==(const Shown&) const = default;
};

Shown shown_by(const Viewer& viewer) {
  const PictureView& p = viewer.picture;
  return {viewer.mode,   p.zoom, p.first_slice,          p.cursor,
          p.first_lane,  p.lane, viewer.text.first_line, viewer.text.first_cell,
          viewer.message};
}

void draw_when_changed(Viewer& viewer, Shown& last) {
  if (shown_by(viewer) == last) return;
  draw_viewer(viewer);
  last = shown_by(viewer);  // drawing keeps the cursors in sight, which may move them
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
  Shown last;
  draw_when_changed(viewer, last);
  // Never "p": the player is not for the fuzzer. The keys go to the zooms' ends and into the
  // text; the screen is drawn at the start and at the ends of the groups that the first byte's
  // bits 3 to 6 choose, where the group changed what it shows (drawing is most of the time an
  // input takes, so each input draws few of the states, and the fuzzer's mutations reach all).
  // The SMF's text is made only where its drawing is chosen (bits 5 and 6 both).
  const int chosen = size > 0 ? data[0] >> 3 : 0;
  const struct {
    std::vector<std::string> keys;
    int drawn;  // the bit of `chosen` that draws the group's end; 0: never drawn
  } groups[] = {
      {{special(kKeyHelp), "+", "+", "+", "+", "+", special(kKeyLeft)}, 1},
      {{special(kKeyRollDown), "-", "-", "-", "-", "-"}, 0},
      {{"-", "-", "-", "-", "-", "-", special(kKeyHelp), special(kKeyDown), special(kKeyDown)}, 2},
      {{special(kKeyRollUp), special(kKeyHome)}, 0},
      {{"t", special(kKeyHelp), special(kKeyRight), special(kKeyRollDown)}, 4},
  };
  for (const auto& group : groups) {
    if (group.drawn == 4 && (chosen & 12) != 12) break;  // the text for one input in four
    for (const std::string& key : group.keys) {
      if (!act_on_view_key(viewer, key)) {
        close_viewer(viewer);
        return 0;
      }
    }
    if ((chosen & group.drawn) != 0) draw_when_changed(viewer, last);
  }
  close_viewer(viewer);
  return 0;
}
