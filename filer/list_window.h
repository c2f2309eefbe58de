// The cursor moving through a window of lines top..bottom out of 1..count: the same steps for the
// file list and the directory tree, whose windows differ only in their height. Each step says
// whether the window itself moved, which leaves the caller a line or a page to draw.
#pragma once

namespace quon {

// Up one line; true when the window scrolled down by one to show the new top line.
template <typename Window>
bool step_window_up(Window& w) {
  if (w.cursor > w.top) {
    --w.cursor;
    return false;
  }
  if (w.cursor <= 1) return false;
  --w.top;
  --w.bottom;
  --w.cursor;
  return true;
}

// Down one line; true when the window scrolled up by one to show the new bottom line.
template <typename Window>
bool step_window_down(Window& w) {
  if (w.cursor < w.bottom) {
    ++w.cursor;
    return false;
  }
  if (w.cursor >= w.count) return false;
  ++w.top;
  ++w.bottom;
  ++w.cursor;
  return true;
}

// To the top line, or a page of `rows` back from there; true when a new page is to be drawn.
template <typename Window>
bool page_window_back(Window& w, int rows) {
  if (w.cursor > w.top) {
    w.cursor = w.top;
    return false;
  }
  if (w.top <= 1) return false;
  if (w.top > rows) {
    w.top -= rows;
    w.bottom -= rows;
  } else {
    w.bottom = w.bottom - w.top + 1;
    w.top = 1;
  }
  w.cursor = w.top;
  return true;
}

// To the bottom line, or a page of `rows` on from there; true when a new page is to be drawn.
template <typename Window>
bool page_window_forward(Window& w, int rows) {
  if (w.cursor < w.bottom) {
    w.cursor = w.bottom;
    return false;
  }
  if (w.bottom >= w.count) return false;
  if (w.bottom + rows < w.count) {
    w.top += rows;
    w.bottom += rows;
  } else {
    w.top = w.top - w.bottom + w.count;
    w.bottom = w.count;
  }
  w.cursor = w.bottom;
  return true;
}

}  // namespace quon
