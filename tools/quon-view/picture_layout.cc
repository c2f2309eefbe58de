/*
 * Maps between screen columns, slices and ticks, and keeps the view inside the song. The slice
 * functions do the arithmetic for a given zoom; the functions that change a PictureView build on
 * them and on scrolled_to, so that the cursor stays among the shown columns. A slice number means
 * something only together with its zoom, so set_zoom converts the cursor by way of its bar.
 */
#include "tools/quon-view/picture_layout.h"

#include <algorithm>

namespace quon {

namespace {

int64_t cells_per_bar(int zoom) {
  return int64_t{1} << zoom;
}

int64_t bars_per_cell(int zoom) {
  return int64_t{1} << -zoom;
}

// The start of a bar counted from 0.
uint32_t start_of_bar_index(const SongMap& song, int64_t index) {
  return bar_start(song, static_cast<int>(index + 1));
}

// Keeps `first` such that `at` is among the `shown` items from it, and no nearer the end than
// needed to fill them.
int64_t scrolled_to(int64_t first, int64_t at, int64_t shown, int64_t count) {
  if (shown < 1) shown = 1;
  if (at < first) first = at;
  // With 10 shown from item 0, going to item 12 makes the first 3, which puts 12 in the last
  // place.
  if (at >= first + shown) first = at - shown + 1;
  return std::clamp<int64_t>(first, 0, std::max<int64_t>(0, count - shown));
}

}  // namespace

int name_column_width(int columns) {
  return std::clamp(20 + (columns - 80) / 6, 20, 32);
}

int picture_width(int columns) {
  return std::max(1, columns - name_column_width(columns));
}

int lane_rows(int rows) {
  return std::max(1, rows - (kFirstLaneRow - 1) - kRowsBelowLanes);
}

int64_t slice_count(const SongMap& song, int zoom) {
  int64_t bars = song.bar_count();
  if (zoom >= 0) return bars * cells_per_bar(zoom);
  // Rounded up so that bars left over get a cell: 65 bars at 64 to a cell take 2.
  return (bars + bars_per_cell(zoom) - 1) / bars_per_cell(zoom);
}

Slice slice_at(const SongMap& song, int zoom, int64_t slice) {
  slice = std::clamp<int64_t>(slice, 0, slice_count(song, zoom) - 1);
  Slice s;
  if (zoom >= 0) {
    int64_t bar = slice / cells_per_bar(zoom);
    int64_t part = slice % cells_per_bar(zoom);
    uint64_t begin = start_of_bar_index(song, bar),
             length = start_of_bar_index(song, bar + 1) - begin;
    // Start and end come from the same division, so neighbouring slices meet without gaps: a bar
    // of 10 ticks in 4 cells splits at 0, 2, 5, 7 and 10. The product is taken in 64 bits, as it
    // can outgrow 32.
    s.start = static_cast<uint32_t>(begin + length * static_cast<uint64_t>(part) /
                                                static_cast<uint64_t>(cells_per_bar(zoom)));
    s.end = static_cast<uint32_t>(begin + length * static_cast<uint64_t>(part + 1) /
                                              static_cast<uint64_t>(cells_per_bar(zoom)));
    s.first_bar = s.last_bar = static_cast<int>(bar + 1);
  } else {
    int64_t first = slice * bars_per_cell(zoom);
    int64_t last = std::min<int64_t>(first + bars_per_cell(zoom), song.bar_count());
    s.start = start_of_bar_index(song, first);
    s.end = start_of_bar_index(song, last);
    s.first_bar = static_cast<int>(first + 1);
    // The bar after the last, counted from 0, has the number of the last counted from 1.
    s.last_bar = static_cast<int>(last);
  }
  return s;
}

int64_t slice_of_bar(const SongMap& song, int zoom, int bar) {
  int64_t index = std::clamp(bar, 1, song.bar_count()) - 1;
  return zoom >= 0 ? index * cells_per_bar(zoom) : index / bars_per_cell(zoom);
}

int64_t slice_of_tick(const SongMap& song, int zoom, uint32_t tick) {
  int bar = bar_of_tick(song, tick);
  int64_t slice = slice_of_bar(song, zoom, bar);
  if (zoom <= 0) return slice;
  uint64_t begin = bar_start(song, bar), length = bar_start(song, bar + 1) - begin;
  if (length == 0 || tick < begin) return slice;
  uint64_t part = (tick - begin) * static_cast<uint64_t>(cells_per_bar(zoom)) / length;
  // A tick at or past the bar's end stays in the bar's last cell instead of running into the next
  // bar.
  return slice + std::min<int64_t>(static_cast<int64_t>(part), cells_per_bar(zoom) - 1);
}

int fitting_zoom(const SongMap& song, int width) {
  for (int zoom = kMostZoomedIn; zoom > 0; --zoom) {
    if (slice_count(song, zoom) <= width) return zoom;
  }
  return 0;
}

void set_zoom(const SongMap& song, int width, int zoom, PictureView& view) {
  zoom = std::clamp(zoom, kMostZoomedOut, kMostZoomedIn);
  // Read before view.zoom changes, since the cursor is still a slice of the old zoom. In a long
  // song, cursor 10 and first slice 4 at zoom 0 become 20 and 14 at zoom 1: bar 11 stays in its
  // column.
  int bar = slice_at(song, view.zoom, view.cursor).first_bar;
  int64_t column = view.cursor - view.first_slice;
  view.zoom = zoom;
  view.cursor = slice_of_bar(song, zoom, bar);
  int64_t count = slice_count(song, zoom);
  view.first_slice = scrolled_to(view.cursor - column, view.cursor, width, count);
}

void move_cursor(const SongMap& song, int width, int64_t slice, PictureView& view) {
  int64_t count = slice_count(song, view.zoom);
  view.cursor = std::clamp<int64_t>(slice, 0, count - 1);
  view.first_slice = scrolled_to(view.first_slice, view.cursor, width, count);
}

void turn_pages(const SongMap& song, int width, int64_t pages, PictureView& view) {
  int64_t count = slice_count(song, view.zoom);
  // The cursor below moves by as much as the page, so it keeps its column unless an end of the
  // song stops one of them.
  view.first_slice =
      std::clamp<int64_t>(view.first_slice + pages * width, 0, std::max<int64_t>(0, count - width));
  move_cursor(song, width, view.cursor + pages * width, view);
}

void move_lane(const SongMap& song, int rows, int lane, PictureView& view) {
  int count = static_cast<int>(song.lanes.size());
  view.lane = std::clamp(lane, 0, std::max(0, count - 1));
  view.first_lane =
      static_cast<int>(scrolled_to(view.first_lane, view.lane, lane_rows(rows), count));
}

}  // namespace quon
