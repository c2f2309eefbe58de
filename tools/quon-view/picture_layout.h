// How the picture lays a song out on the grid: the screen's rows, the lanes' name column, and the
// time that each column of the picture stands for. Time runs in bars, whatever their meter: a
// cell is a slice of a bar (zoomed in) or several whole bars (zoomed out).
#pragma once

#include <cstdint>

#include "tools/quon-view/song_map.h"

namespace quon {

// Cells per bar are 2^zoom for a zoom of 0 and above; bars per cell 2^-zoom below 0.
constexpr int kMostZoomedIn = 4;    // 16 cells per bar
constexpr int kMostZoomedOut = -6;  // 64 bars per cell

// The rows of the picture screen, 1-based.
constexpr int kTitleRow = 1;
constexpr int kBarRow = 2;
constexpr int kChangeRow = 3;  // meters and tempi
constexpr int kMarkerRow = 4;
constexpr int kFirstLaneRow = 5;
// From the bottom: the cursor's line and the line of keys or messages.
constexpr int kRowsBelowLanes = 2;

struct PictureView {
  int zoom = 0;
  int64_t first_slice = 0;  // the slice in the picture's first column
  int64_t cursor = 0;       // the slice under the cursor
  int first_lane = 0;       // the lane in the first lane row (from 0)
  int lane = 0;             // the lane under the cursor
};

// The ticks [start, end) of one slice and the bars (from 1) it touches.
struct Slice {
  uint32_t start = 0;
  uint32_t end = 0;
  int first_bar = 1;
  int last_bar = 1;
};

int name_column_width(int columns);  // the lanes' names, left of the picture
int picture_width(int columns);      // the picture's columns
int lane_rows(int rows);             // rows for lanes
int64_t slice_count(const SongMap& song, int zoom);
Slice slice_at(const SongMap& song, int zoom, int64_t slice);
// The slice where a bar begins, and the slice that holds a tick.
int64_t slice_of_bar(const SongMap& song, int zoom, int bar);
int64_t slice_of_tick(const SongMap& song, int zoom, uint32_t tick);

// The largest zoom (up to 1 cell per bar for long songs, more for short ones) at which the whole
// song fits a picture `width` columns wide; at least 1 cell per bar.
int fitting_zoom(const SongMap& song, int width);

// Changes the zoom and keeps the bar under the cursor where it is on the screen, as near as the
// new zoom allows.
void set_zoom(const SongMap& song, int width, int zoom, PictureView& view);

// Moves the cursor to a slice (kept inside the song) and scrolls the picture so that it shows.
void move_cursor(const SongMap& song, int width, int64_t slice, PictureView& view);

// Turns `pages` pages of the picture (back when negative), the cursor with them.
void turn_pages(const SongMap& song, int width, int64_t pages, PictureView& view);

// Moves the lane cursor (kept inside the lanes) and scrolls the lanes so that it shows.
void move_lane(const SongMap& song, int rows, int lane, PictureView& view);

}  // namespace quon
