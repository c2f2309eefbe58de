#include "tools/quon-view/picture_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/sjis.h"
#include "libs/slg/value_names.h"
#include "tools/quon-view/grid_writing.h"
#include "tools/quon-view/shown_text.h"
#include "ui/screen.h"
#include "ui/screen_grid.h"
#include "ui/text_output.h"

namespace quon {

namespace {

constexpr int kLaneColours[] = {kCyan, kGreen, kYellow, kMagenta, kWhite, kRed};

// Longer results are cut at 95 characters, so names and marker texts are joined on outside and
// only numbers and fixed words pass through here.
std::string formatted(const char* format, auto... values) {
  char text[96];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string clock_text(double seconds) {
  // Rounding to tenths before splitting lets the carry reach the minutes: 59.96 seconds become 600
  // tenths and read 1:00.0, not 0:60.0. From an hour on there is an hours part: 3661.5 seconds
  // read 1:01:01.5.
  long tenths = std::lround(std::max(seconds, 0.0) * 10);
  long minutes = tenths / 600;
  if (minutes >= 60) {
    return formatted("%ld:%02ld:%02ld.%ld", minutes / 60, minutes % 60, tenths / 10 % 60,
                     tenths % 10);
  }
  return formatted("%ld:%02ld.%ld", minutes, tenths / 10 % 60, tenths % 10);
}

std::string tempo_text(uint32_t microseconds) {
  double bpm = 60e6 / microseconds;
  // A tempo is stored in whole microseconds, so 140 comes back from 428571 as slightly more than
  // 140; so near a whole number, the decimal is dropped.
  if (std::fabs(bpm - std::round(bpm)) < 0.05) return formatted("%.0f", bpm);
  return formatted("%.1f", bpm);
}

std::string key_name(int key) {
  std::string name;
  slg::append_key_name(key, &name);
  return name;
}

// Bars are numbered every `step` bars (a power of two), so that the numbers do not touch.
int bar_step(const SongMap& song, int zoom) {
  // Room for the longest number and a blank. 200 bars need 4 cells: a number every 4 bars at zoom
  // 0, at each bar at zoom 2, and every 16 bars at zoom -2, where a cell holds 4.
  int room = static_cast<int>(std::to_string(song.bar_count()).size()) + 1;
  int step = 1;
  if (zoom >= 0) {
    while (step * (1 << zoom) < room) step *= 2;
  } else {
    while (step < room << -zoom) step *= 2;
  }
  return step;
}

bool numbered(int bar, int step) {
  // Counting starts at bar 1, so a step of 4 numbers bars 1, 5 and 9.
  return (bar - 1) % step == 0;
}

// What a lane's cell shows for the notes in its slice: how many begin there, or that one sounds.
char note_mark(const NotesInSpan& notes) {
  if (!notes.sounding) return ' ';
  if (notes.struck == 0) return '-';
  if (notes.struck == 1) return '+';
  return notes.struck <= 3 ? '*' : '#';
}

// The measures of one drawing. Columns count from 1, as on the grid, which leaves 0 free for
// column_of to mean not shown.
struct Geometry {
  int rows = 0;
  int columns = 0;
  int left = 0;   // the picture's first column
  int width = 0;  // its columns
  int64_t slices = 0;
};

Geometry geometry_of(const PictureView& view, const SongMap& song, int columns) {
  Geometry g;
  g.columns = columns;
  g.width = picture_width(columns);
  g.left = columns - g.width + 1;
  g.slices = slice_count(song, view.zoom);
  return g;
}

// The picture's column of a slice, or 0 when it is not shown.
int column_of(const Geometry& g, const PictureView& view, int64_t slice) {
  int64_t offset = slice - view.first_slice;
  if (offset < 0 || offset >= g.width || slice >= g.slices) return 0;
  return g.left + static_cast<int>(offset);
}

std::string title_line(const PictureScreen& screen) {
  const SongMap& song = *screen.song;
  std::string title =
      song.title.empty() ? "" : "  \"" + one_line_of(song.title, screen.coding) + "\"";
  return " " + screen.name + title +
         formatted("  %d bar%s  ", song.bar_count(), song.bar_count() == 1 ? "" : "s") +
         clock_text(seconds_at(song, song.end_tick)) +
         formatted("   format %d, %d track%s, %d ticks a quarter", song.format, song.track_count,
                   song.track_count == 1 ? "" : "s", song.timebase);
}

void draw_bar_row(const SongMap& song, const PictureView& view, const Geometry& g) {
  std::string row(static_cast<size_t>(g.width), ' ');
  int step = bar_step(song, view.zoom);
  int first = slice_at(song, view.zoom, view.first_slice).first_bar;
  int free_from = 0;  // the first column after the last number written
  for (int bar = first; bar <= song.bar_count(); ++bar) {
    int column = column_of(g, view, slice_of_bar(song, view.zoom, bar));
    if (column == 0) {
      if (slice_of_bar(song, view.zoom, bar) >= view.first_slice + g.width) break;
      continue;
    }
    int at = column - g.left;
    if (at < free_from) continue;
    if (numbered(bar, step)) {
      std::string number = std::to_string(bar);
      row.replace(static_cast<size_t>(at), std::min(number.size(), row.size() - at), number);
      free_from = at + static_cast<int>(number.size()) + 1;
    } else if (view.zoom > 0) {
      row[static_cast<size_t>(at)] = '.';
    }
  }
  put_cells(kBarRow, 1, g.left - 1, " bar");
  put_cells(kBarRow, g.left, g.width, row.substr(0, static_cast<size_t>(g.width)));
  int cursor = column_of(g, view, view.cursor);
  if (cursor != 0) FillAttributes(kBarRow, cursor, 1, 1, kReverseBit, kWhite);
}

// Texts at the columns of their ticks in one row, each in its colour. Texts of one column follow
// each other, and stop before the next column that has some; a column's texts are left out when
// they would begin inside the texts before them. A text that must be whole (a number) is left out
// rather than cut, but the first of a column may run on over the columns after it, so that where
// changes crowd (zoomed out) every few columns one of them still shows.
struct Placed {
  int column = 0;
  std::string text;  // Shift-JIS
  int colour = kWhite;
  bool whole = true;
};

void draw_placed(int row, const char* label, std::vector<Placed> placed, const Geometry& g) {
  put_cells(row, 1, g.left - 1, label);
  put_cells(row, g.left, g.width, "");
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.column < b.column; });
  int free_from = g.left;
  for (size_t i = 0; i < placed.size();) {
    int column = placed[i].column;
    size_t next = i;
    while (next < placed.size() && placed[next].column == column) ++next;
    int picture_end = g.left + g.width;
    int end = next < placed.size() ? placed[next].column - 1 : picture_end;
    if (column >= free_from) {
      int at = column;
      for (size_t k = i; k < next; ++k) {
        const Placed& p = placed[k];
        int limit = p.whole && k == i ? picture_end : end;
        int width = std::min(static_cast<int>(p.text.size()), limit - at);
        if (width <= 0 || (p.whole && width < static_cast<int>(p.text.size()))) break;
        put_cells(row, at, width, p.text);
        FillAttributes(row, at, width, 1, 0, p.colour);
        at += width + 1;
      }
      free_from = at;
    }
    i = next;
  }
}

// The changes (meters, tempi, markers: each kind by tick) whose ticks the picture shows; a song
// may have a great many, and only these are looked at.
template <typename Change>
std::pair<typename std::vector<Change>::const_iterator,
          typename std::vector<Change>::const_iterator>
shown_changes(const std::vector<Change>& changes, const SongMap& song, const PictureView& view,
              const Geometry& g) {
  uint32_t first = slice_at(song, view.zoom, view.first_slice).start;
  // slice_at clamps to the last slice, so a picture wider than the song ends at the song's end.
  uint32_t last = slice_at(song, view.zoom, view.first_slice + g.width - 1).end;
  auto by_tick = [](const Change& c, uint32_t tick) { return c.tick < tick; };
  // The binary searches need the changes in order of tick. They give those from first up to, but
  // not including, last.
  auto from = std::lower_bound(changes.begin(), changes.end(), first, by_tick);
  auto to = std::lower_bound(from, changes.end(), last, by_tick);
  // A change on the song's last tick lies outside that half-open range, so it is taken in once the
  // picture reaches the end.
  if (to != changes.end() && last == song.end_tick) to = changes.end();  // those at the end too
  return {from, to};
}

// One meter or tempo change on the ruler.
struct Change {
  uint32_t tick = 0;
  std::string text;  // "3/4", "♪132" (Shift-JIS)
  char sign = ' ';   // what stands for it where its text has no room
  int colour = kWhite;
};

std::string meter_text(const MeterChange& m) {
  return formatted("%d/%d", m.numerator, m.denominator);
}

std::string tempo_change_text(const TempoChange& t) {
  return sjis("♪") + tempo_text(t.microseconds);
}

// The changes from `first` up to `last` (ticks, `last` left out unless it is the song's end), in
// the order they come, a meter before a tempo at one tick; at most `most` of them.
std::vector<Change> changes_between(const SongMap& song, uint32_t first, uint32_t last,
                                    size_t most = SIZE_MAX) {
  auto range = [&](const auto& changes) {
    auto by_tick = [](const auto& c, uint32_t tick) { return c.tick < tick; };
    auto from = std::lower_bound(changes.begin(), changes.end(), first, by_tick);
    auto to = std::lower_bound(from, changes.end(), last, by_tick);
    if (last >= song.end_tick) to = changes.end();  // those at the end too
    return std::pair{from, to};
  };
  auto [meter, meters_end] = range(song.meters);
  auto [tempo, tempos_end] = range(song.tempos);
  std::vector<Change> found;
  while (found.size() < most && (meter != meters_end || tempo != tempos_end)) {
    if (tempo != tempos_end && !tempo->in_file) {  // the SMF default of a song without a tempo
      ++tempo;
    } else if (meter != meters_end && (tempo == tempos_end || meter->tick <= tempo->tick)) {
      found.push_back({meter->tick, meter_text(*meter), '/', kGreen});
      ++meter;
    } else {
      found.push_back({tempo->tick, tempo_change_text(*tempo), '~', kMagenta});
      ++tempo;
    }
  }
  return found;
}

// The cells of the ruler that hold changes: every change is seen at every zoom. A cell's changes
// are written out where they have room before the next such cell (a blank between); where they
// have none, one sign stands for them: "/" a meter, "~" a tempo, "*" several.
struct ChangeCell {
  int column = 0;
  std::vector<Change> changes;
  bool written_out = false;
};

std::vector<ChangeCell> change_cells(const SongMap& song, const PictureView& view,
                                     const Geometry& g) {
  uint32_t first = slice_at(song, view.zoom, view.first_slice).start;
  uint32_t last = slice_at(song, view.zoom, view.first_slice + g.width - 1).end;
  std::vector<ChangeCell> cells;
  for (Change& change : changes_between(song, first, last)) {
    int column = column_of(g, view, slice_of_tick(song, view.zoom, change.tick));
    if (column == 0) continue;
    if (cells.empty() || cells.back().column != column) cells.push_back({column, {}, false});
    cells.back().changes.push_back(std::move(change));
  }
  int picture_end = g.left + g.width;
  for (size_t i = 0; i < cells.size(); ++i) {
    int room = (i + 1 < cells.size() ? cells[i + 1].column - 1 : picture_end) - cells[i].column;
    int length = -1;
    for (const Change& change : cells[i].changes)
      length += static_cast<int>(change.text.size()) + 1;
    cells[i].written_out = length <= room;
  }
  return cells;
}

void draw_changes(const SongMap& song, const PictureView& view, const Geometry& g) {
  put_cells(kChangeRow, 1, g.left - 1, " meter  tempo");
  put_cells(kChangeRow, g.left, g.width, "");
  for (const ChangeCell& cell : change_cells(song, view, g)) {
    if (cell.written_out) {
      int at = cell.column;
      for (const Change& change : cell.changes) {
        int width = static_cast<int>(change.text.size());
        put_cells(kChangeRow, at, width, change.text);
        FillAttributes(kChangeRow, at, width, 1, 0, change.colour);
        at += width + 1;
      }
      continue;
    }
    const Change& one = cell.changes.front();
    bool several = cell.changes.size() > 1;
    int colour = one.colour;
    for (const Change& change : cell.changes) {
      if (change.colour != colour) colour = kWhite;
    }
    put_cells(kChangeRow, cell.column, 1, std::string(1, several ? '*' : one.sign));
    FillAttributes(kChangeRow, cell.column, 1, 1, 0, colour);
  }
}

// Where the cursor's cell shows a change only by its sign: the changes of the bars under the
// cursor, as many as the row has room for. Empty otherwise.
std::string listed_changes(const SongMap& song, const PictureView& view, const Geometry& g,
                           size_t room) {
  int cursor = column_of(g, view, view.cursor);
  std::vector<ChangeCell> cells = change_cells(song, view, g);
  auto under = std::find_if(cells.begin(), cells.end(),
                            [&](const ChangeCell& cell) { return cell.column == cursor; });
  if (cursor == 0 || under == cells.end() || under->written_out) return {};
  Slice s = slice_at(song, view.zoom, view.cursor);
  constexpr size_t kMostListed = 64;  // far more than a row holds
  std::vector<Change> changes = changes_between(song, bar_start(song, s.first_bar),
                                                bar_start(song, s.last_bar + 1), kMostListed + 1);
  std::string list = s.first_bar == s.last_bar
                         ? formatted("   bar %d:", s.first_bar)
                         : formatted("   bars %d-%d:", s.first_bar, s.last_bar);
  for (size_t i = 0; i < changes.size(); ++i) {
    slg::Position p = song.grid.position_of(changes[i].tick);
    std::string item = formatted(" %lld|%lld|%03lld ", static_cast<long long>(p.measure),
                                 static_cast<long long>(p.beat), static_cast<long long>(p.tick)) +
                       changes[i].text;
    bool last = i + 1 == changes.size();
    if (list.size() + item.size() + (last ? 0 : 4) > room || i == kMostListed) {
      list += " ...";
      break;
    }
    list += item;
  }
  return list;
}

void draw_markers(const SongMap& song, const PictureView& view, const Geometry& g,
                  CodingChoice coding) {
  std::vector<Placed> placed;
  auto [first, last] = shown_changes(song.markers, song, view, g);
  for (auto m = first; m != last; ++m) {
    int column = column_of(g, view, slice_of_tick(song, view.zoom, m->tick));
    if (column != 0) {
      placed.push_back({column, sjis("▼") + one_line_of(m->text, coding), kYellow, false});
    }
  }
  draw_placed(kMarkerRow, " marker", placed, g);
}

std::string lane_title(const Lane& lane, CodingChoice coding) {
  return formatted("%2d ch%-2d ", lane.track, lane.channel) + one_line_of(lane.name, coding);
}

void draw_lane(const SongMap& song, const PictureView& view, const Geometry& g, int row, int index,
               CodingChoice coding) {
  const Lane& lane = song.lanes[static_cast<size_t>(index)];
  int step = bar_step(song, view.zoom);
  std::string cells(static_cast<size_t>(g.width), ' ');
  std::vector<int> bar_marks;
  for (int c = 0; c < g.width; ++c) {
    int64_t slice = view.first_slice + c;
    if (slice >= g.slices) break;
    Slice s = slice_at(song, view.zoom, slice);
    char mark = note_mark(notes_in_span(lane, s.start, s.end));
    bool bar_start = slice == slice_of_bar(song, view.zoom, s.first_bar);
    if (mark == ' ' && bar_start && numbered(s.first_bar, step)) {
      mark = '.';
      bar_marks.push_back(g.left + c);
    }
    cells[static_cast<size_t>(c)] = mark;
  }
  put_cells(row, 1, g.left - 2, lane_title(lane, coding));
  put_cells(row, g.left - 1, 1, "\x96");
  put_cells(row, g.left, g.width, cells);
  int colour = kLaneColours[static_cast<size_t>(index) % std::size(kLaneColours)];
  FillAttributes(row, 1, g.left - 2, 1, index == view.lane ? kReverseBit : 0, kWhite);
  FillAttributes(row, g.left - 1, 1, 1, 0, kBlue);
  FillAttributes(row, g.left, g.width, 1, 0, colour);
  for (int column : bar_marks) FillAttributes(row, column, 1, 1, 0, kBlue);
}

std::string keys_line() {
  return sjis(" ←→ PgUp PgDn Home End  ↑↓ lane  +- zoom  p play  Space stop  t text  q quit");
}

}  // namespace

std::string cursor_line(const SongMap& song, const PictureView& view, int columns,
                        CodingChoice coding) {
  Slice s = slice_at(song, view.zoom, view.cursor);
  std::string line;
  if (s.first_bar == s.last_bar && view.zoom > 0) {
    slg::Position p = song.grid.position_of(s.start);
    line = formatted(" %lld|%lld|%03lld", static_cast<long long>(p.measure),
                     static_cast<long long>(p.beat), static_cast<long long>(p.tick));
  } else if (s.first_bar == s.last_bar) {
    line = formatted(" bar %d", s.first_bar);
  } else {
    line = formatted(" bars %d-%d", s.first_bar, s.last_bar);
  }
  MeterChange meter = meter_at(song, s.start);
  line += "  " + clock_text(seconds_at(song, s.start)) +
          formatted("  %d/%d ", meter.numerator, meter.denominator) + sjis("♪") +
          tempo_text(tempo_at(song, s.start).microseconds);
  std::string changes = listed_changes(song, view, geometry_of(view, song, columns),
                                       static_cast<size_t>(columns) - line.size());
  if (!changes.empty()) return line + changes;
  if (song.lanes.empty()) return line + "   no notes";
  const Lane& lane = song.lanes[static_cast<size_t>(view.lane)];
  line += "   " + lane_title(lane, coding) + ":";
  NotesInSpan notes = notes_in_span(lane, s.start, s.end);
  int lowest = 0, highest = 0;
  if (!keys_in_span(lane, s.start, s.end, lowest, highest)) return line + " silent";
  if (notes.struck > 0) line += formatted(" %d note%s", notes.struck, notes.struck == 1 ? "" : "s");
  line += " " + key_name(lowest);
  if (highest != lowest) line += "-" + key_name(highest);
  return line;
}

void draw_picture(const PictureScreen& screen) {
  const SongMap& song = *screen.song;
  const PictureView& view = screen.view;
  const ScreenGrid& grid = the_screen().grid;
  Geometry g = geometry_of(view, song, grid.columns);
  g.rows = grid.rows;

  put_row(kTitleRow, g.columns, title_line(screen), kReverseBit, kCyan);
  draw_bar_row(song, view, g);
  draw_changes(song, view, g);
  draw_markers(song, view, g, screen.coding);
  int rows = lane_rows(g.rows);
  for (int r = 0; r < rows; ++r) {
    int row = kFirstLaneRow + r;
    int index = view.first_lane + r;
    if (index < static_cast<int>(song.lanes.size())) {
      draw_lane(song, view, g, row, index, screen.coding);
    } else {
      put_row(row, g.columns, "", 0, kWhite);
    }
  }
  put_row(g.rows - 1, g.columns, cursor_line(song, view, g.columns, screen.coding), 0, kWhite);
  put_keys_or_message(g.rows, g.columns, keys_line(), screen.message);
  int lane_row = song.lanes.empty() ? kBarRow : kFirstLaneRow + view.lane - view.first_lane;
  int column = column_of(g, view, view.cursor);
  MoveCursor(lane_row, column == 0 ? g.left : column);
  SetCursor(true, 1, 15);
}

}  // namespace quon
