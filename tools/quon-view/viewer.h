// The viewer's session with one file: the picture or the text on the screen, the keys, and the
// player. The player runs only while its file is shown and ends when the file is left.
#pragma once

#include <string>

#include "tools/quon-view/picture_layout.h"
#include "tools/quon-view/player_process.h"
#include "tools/quon-view/stop_keys.h"
#include "tools/quon-view/text_screen.h"
#include "tools/quon-view/viewed_file.h"

namespace quon {

enum class ViewMode { kPicture, kText };

struct Viewer {
  ViewedFile file;
  ViewMode mode = ViewMode::kText;
  PictureView picture;
  TextPages pages;  // the text shown: the file's, the SMF's SLG text, or the trouble
  bool pages_made = false;
  TextView text;
  std::string message;  // Shift-JIS, for the last row
  std::string playing;  // the last row while the player plays and there is no message
  PlayerProcess player;
  bool reading = false;  // the file is still being read: only its name and the message show
  CodingChoice coding = CodingChoice::kAuto;  // of the names and texts; kept by open_viewer
  StopAsked stop;  // asked while long work runs (the SLG text of a large song); kept by open_viewer
};

// Shows that a file is being read, on the grid (it is seen when the reading first looks at the
// keys, so that a small file shows at once).
void show_reading(const std::string& name, Viewer& viewer);

// A viewer on a file read already: its picture when it is an SMF the reader takes, else its text
// (or the trouble), fitted to the grid as it is.
void open_viewer(ViewedFile file, Viewer& viewer);

// Draws what the viewer shows on the grid; also after the grid changed its size.
void draw_viewer(Viewer& viewer);

// Acts on one key string; false when the key leaves the file.
bool act_on_view_key(Viewer& viewer, const std::string& key);

// Notes the player's end, if it ended, in the message.
void check_player(Viewer& viewer);

// Ends the player.
void close_viewer(Viewer& viewer);

// Shows the file until a key leaves it: draws, waits for keys (looking at the player meanwhile
// while it plays), acts on them.
void run_viewer(Viewer& viewer);

}  // namespace quon
