// The picture of a song on the grid, whatever the grid's size:
//
//   row 1        the file: its name, the song's title (the first track's name), its bars and
//                length, format, tracks and timebase
//   row 2        the bar ruler: bar numbers, and the cursor's column
//   row 3        meter changes ("3/4") and tempo changes ("♪132"), every one at every zoom: where
//                a cell's changes have no room, "/" (a meter), "~" (a tempo) or "*" (several)
//   row 4        markers
//   rows 5...    one lane per track and channel: its track, channel and name, then a cell per
//                slice of time: "-" a note sounds, "+" notes begin (up to one a quarter note),
//                "*" more (up to four a quarter note), "#" more still; "." marks a numbered bar
//   last but one the cursor: position (measure|beat|tick), time, meter and tempo, and the lane's
//                notes there (how many begin, the range of keys that sound), or where the ruler
//                shows the cell's changes by a sign, the changes of the bars under the cursor
//   last row     a message, or the keys
#pragma once

#include <string>

#include "tools/quon-view/picture_layout.h"
#include "tools/quon-view/shown_text.h"
#include "tools/quon-view/song_map.h"

namespace quon {

struct PictureScreen {
  const SongMap* song = nullptr;
  std::string name;  // of the file, in Shift-JIS
  PictureView view;
  std::string message;                        // Shift-JIS; the keys are shown while it is empty
  CodingChoice coding = CodingChoice::kAuto;  // of the names of the song
};

void draw_picture(const PictureScreen& screen);

// The cursor's line (Shift-JIS) on a grid `columns` wide.
std::string cursor_line(const SongMap& song, const PictureView& view, int columns,
                        CodingChoice coding);

}  // namespace quon
