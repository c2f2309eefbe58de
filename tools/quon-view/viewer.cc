/*
 * Runs one file's session on the text grid: run_viewer draws, waits for a key and lets the key
 * change the shared Viewer, until a key leaves the file or no key source is left. An SMF without
 * trouble opens as a picture, and its text is made when first asked for; another file gets its
 * text at opening. A mapped file found changed becomes its trouble message, which takes the place
 * of picture and text. Each key first clears the message, so what a key reports stands until a
 * later key or the player's end.
 */
#include "tools/quon-view/viewer.h"

#include <unistd.h>

#include "base/sjis.h"
#include "libs/output/messages.h"
#include "tools/quon-view/picture_screen.h"
#include "tools/quon-view/player.h"
#include "tools/quon-view/shown_text.h"
#include "tools/quon-view/slg_text.h"
#include "tools/quon-view/song_cut.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace quon {

namespace {

constexpr int kPlayingRefreshMs = 200;  // how often the player is looked at while it plays
constexpr int kCellsAcross = 8;         // Left and Right in the text

int grid_rows() {
  return the_screen().grid.rows;
}

int grid_columns() {
  return the_screen().grid.columns;
}

// A mapped file that another program cut short since it was read becomes the file's trouble:
// what was made from it is not the file's. True when it is noted now.
bool note_change(ViewedFile& file) {
  // Trouble, once noted, stays: a second call returns false, so a caller that reacts to true does
  // so once per file.
  if (!file.trouble.empty() || !file.bytes.changed()) return false;
  file.trouble = tool_output::about_file(file.path, kChangedWhileRead);
  return true;
}

// The text the view shows: the trouble, the SMF's SLG text, or the file's text. False when the
// user stopped the making of an SLG text.
bool make_pages(Viewer& viewer) {
  // The text is made once and then reused; show_trouble clears the flag to have it made anew.
  if (viewer.pages_made) return true;
  ViewedFile& file = viewer.file;
  if (file.trouble.empty()) {
    if (file.smf) {
      Reading reading = Reading::kDone;
      Outcome made = make_slg_text(file.bytes.view(), viewer.stop, viewer.pages, reading);
      // Returns before pages_made is set, so the next request starts the making again.
      if (reading == Reading::kStopped) return false;
      if (!made.ok()) viewer.pages = cut_into_lines(made.message() + "\n");
    } else if (file.text_read) {
      viewer.pages = std::move(file.text);
    } else {
      viewer.pages = cut_into_lines(std::string(file.bytes.view()));
    }
    // Checked after the bytes were read, so that a change during the making is caught too; the
    // pages just made are then replaced by the trouble below.
    note_change(file);
    // An SMF keeps its bytes because play_from_cursor cuts the song from them; another file needs
    // them no more once its lines are made.
    if (!file.smf) file.bytes = FileBytes{};
  }
  if (!file.trouble.empty()) viewer.pages = cut_into_lines(file.trouble + "\n");
  choose_coding(viewer.coding, viewer.pages);
  viewer.pages_made = true;
  viewer.text = TextView{};
  return true;
}

// The view of a file whose trouble was noted while it was shown: the player stopped, the trouble
// shown as its text.
void show_trouble(Viewer& viewer) {
  stop_player(viewer.player);
  // Forces make_pages to build again. Its result can be ignored here: with trouble set it skips
  // the SLG text, the one step that can be stopped.
  viewer.pages_made = false;
  make_pages(viewer);
  viewer.mode = ViewMode::kText;
}

// Turns false as soon as trouble is noted, so the same test also changes the title, the key help
// and what q does in the text.
bool shows_picture(const Viewer& viewer) {
  return viewer.file.smf && viewer.file.trouble.empty();
}

// The file's name, and for a converted song the converter that made its SMF.
std::string shown_name(const Viewer& viewer) {
  const ViewedFile& file = viewer.file;
  if (file.converted == nullptr) return file.name;
  return file.name + " (" + file.converted->converter->program + ")";
}

std::string text_title(const Viewer& viewer) {
  return shows_picture(viewer) ? "SLG text of " + shown_name(viewer) : shown_name(viewer);
}

// What a conversion changed or left out, said as the song opens.
std::string conversion_message(const ViewedFile& file) {
  if (file.converted == nullptr || file.warnings.empty()) return {};
  std::string program = file.converted->converter->program;
  // A single warning is given whole; of three, the row says "3 warnings; the first: " and the
  // first one.
  if (file.warnings.size() == 1) return one_line_of(program + ": " + file.warnings.front());
  return one_line_of(program + ": " + std::to_string(file.warnings.size()) +
                     " warnings; the first: " + file.warnings.front());
}

std::string text_keys(const Viewer& viewer) {
  return sjis(shows_picture(viewer)
                  ? " ↑↓ PgUp PgDn Home End  ←→ across  t picture  Space stop  q back"
                  : " ↑↓ PgUp PgDn Home End  ←→ across  q quit");
}

void play_from_cursor(Viewer& viewer) {
  const SongMap& song = viewer.file.song;
  // Playing starts at the first bar of the slice under the cursor, so the starting bar depends on
  // the zoom as well as on the cursor.
  int bar = slice_at(song, viewer.picture.zoom, viewer.picture.cursor).first_bar;
  // The old player ends before anything below can fail, so a failed start leaves no earlier
  // playing under the new message.
  stop_player(viewer.player);
  Player player;
  if (Outcome found = find_player(machine_player_search(), player); !found.ok()) {
    viewer.message = one_line_of(found.message());
    return;
  }
  std::string from_bar;
  Outcome cut = song_from(viewer.file.bytes.view(), bar_start(song, bar), from_bar);
  // Looked at before the cut's own outcome: a cut made from a changed file means nothing, whether
  // it succeeded or not, and the trouble is the truer message.
  if (note_change(viewer.file)) {
    show_trouble(viewer);
    return;
  }
  if (!cut.ok()) {
    viewer.message = one_line_of(cut.message());
    return;
  }
  int song_file = -1;
  Outcome started = memory_file(from_bar, song_file);
  if (started.ok()) {
    // The close below stands inside this branch so that it runs whether or not the player started,
    // but not when memory_file failed.
    started = start_player(play_command(player, kSongPath), song_file, PlayerErrors::kKept,
                           viewer.player);
    close(song_file);  // the player reads its own copy
  }
  if (!started.ok()) {
    viewer.message = one_line_of(started.message());
    return;
  }
  // Kept apart from the message, which the next key clears; draw_viewer falls back to this line
  // while the player has a pid.
  viewer.playing =
      "playing from bar " + std::to_string(bar) + " with " + player.name + "; Space stops";
}

// A key string as the viewer takes it: a special key's code, or a character (0 for neither).
struct ViewKey {
  uint8_t special = 0;
  char character = 0;
};

ViewKey view_key(const std::string& key) {
  ViewKey taken;
  // A special key is two bytes, a zero and then its code; a single byte is a character. Strings of
  // other lengths leave both fields 0.
  if (key.size() == 2 && key[0] == '\0') taken.special = static_cast<uint8_t>(key[1]);
  if (key.size() == 1) taken.character = key[0];
  return taken;
}

bool act_on_picture_key(Viewer& viewer, ViewKey key) {
  const SongMap& song = viewer.file.song;
  PictureView& view = viewer.picture;
  int width = picture_width(grid_columns());
  switch (key.special) {
    // The ends are not tested here: at slice 0, Left asks move_cursor for -1 and leaves the bounds
    // to it.
    case kKeyLeft:
      move_cursor(song, width, view.cursor - 1, view);
      break;
    case kKeyRight:
      move_cursor(song, width, view.cursor + 1, view);
      break;
    case kKeyRollDown:
      turn_pages(song, width, -1, view);
      break;
    case kKeyRollUp:
      turn_pages(song, width, 1, view);
      break;
    case kKeyHome:
      move_cursor(song, width, 0, view);
      break;
    // Help does the work of End. Slices count from 0, so with 40 of them the cursor goes to 39.
    case kKeyHelp:
      move_cursor(song, width, slice_count(song, view.zoom) - 1, view);
      break;
    case kKeyUp:
      move_lane(song, grid_rows(), view.lane - 1, view);
      break;
    case kKeyDown:
      move_lane(song, grid_rows(), view.lane + 1, view);
      break;
    default:
      break;
  }
  switch (key.character) {
    case '+':
    case '=':
      set_zoom(song, width, view.zoom + 1, view);
      break;
    case '-':
      set_zoom(song, width, view.zoom - 1, view);
      break;
    case 'p':
    case 'P':
      play_from_cursor(viewer);
      break;
    case 't':
    case 'T':
      if (!viewer.pages_made) {
        // A large song takes a moment to become text: say so meanwhile (seen once the making
        // first looks at the keys).
        viewer.message = "making the SLG text; q stops";
        draw_viewer(viewer);
        // Cleared once drawn, or it would still stand on the last row when the finished text
        // appears.
        viewer.message.clear();
      }
      // A stopped making leaves the mode alone, so the picture stays on the screen with the
      // message.
      if (!make_pages(viewer)) {
        viewer.message = "the SLG text was not made: stopped";
        break;
      }
      viewer.mode = ViewMode::kText;
      break;
    case 'q':
    case 'Q':
    case kKeyEscape:
      return false;
    default:
      break;
  }
  return true;
}

bool act_on_text_key(Viewer& viewer, ViewKey key) {
  int rows = grid_rows(), columns = grid_columns();
  long page = text_rows(rows);
  auto scroll = [&](long lines, int cells) {
    scroll_text(viewer.pages, rows, columns, lines, cells, viewer.text);
  };
  switch (key.special) {
    case kKeyUp:
      scroll(-1, 0);
      break;
    case kKeyDown:
      scroll(1, 0);
      break;
    case kKeyRollDown:
      scroll(-page, 0);
      break;
    case kKeyRollUp:
      scroll(page, 0);
      break;
    case kKeyHome:
      scroll(-static_cast<long>(viewer.pages.line_count()), -viewer.text.first_cell);
      break;
    case kKeyHelp:
      scroll(static_cast<long>(viewer.pages.line_count()), 0);
      break;
    case kKeyLeft:
      scroll(0, -kCellsAcross);
      break;
    case kKeyRight:
      scroll(0, kCellsAcross);
      break;
    default:
      break;
  }
  switch (key.character) {
    case 't':
    case 'T':
      if (shows_picture(viewer)) viewer.mode = ViewMode::kPicture;
      break;
    case 'q':
    case 'Q':
    case kKeyEscape:
      // From an SMF's text q goes back to the picture, and a second q leaves the file. Without a
      // picture, as after trouble, the first q leaves.
      if (!shows_picture(viewer)) return false;
      viewer.mode = ViewMode::kPicture;
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

void show_reading(const std::string& name, Viewer& viewer) {
  // The player must end before the viewer is reset below, since the reset drops the record of its
  // process.
  close_viewer(viewer);
  StopAsked stop = std::move(viewer.stop);
  CodingChoice coding = viewer.coding;
  viewer = Viewer{};
  viewer.stop = std::move(stop);
  viewer.coding = coding;
  viewer.file.name = name;
  viewer.reading = true;
  viewer.message = "reading; q leaves the file";
  draw_viewer(viewer);
}

void open_viewer(ViewedFile file, Viewer& viewer) {
  close_viewer(viewer);
  // Stop and coding outlive the file, so they are taken out before the reset and put back after
  // it. The reset also ends the "reading" state that show_reading set.
  StopAsked stop = std::move(viewer.stop);
  CodingChoice coding = viewer.coding;
  viewer = Viewer{};
  viewer.stop = std::move(stop);
  viewer.coding = coding;
  viewer.file = std::move(file);
  viewer.message = conversion_message(viewer.file);
  if (shows_picture(viewer)) {
    viewer.mode = ViewMode::kPicture;
    viewer.picture.zoom = fitting_zoom(viewer.file.song, picture_width(grid_columns()));
  } else {
    // Cannot be stopped here: without a picture the file is no SMF or has trouble, and neither
    // makes an SLG text.
    make_pages(viewer);
    viewer.mode = ViewMode::kText;
  }
}

void draw_viewer(Viewer& viewer) {
  int rows = grid_rows(), columns = grid_columns();
  // A message wins over the playing line, and without a player an old playing line is not shown.
  const std::string& message =
      viewer.message.empty() && viewer.player.pid >= 0 ? viewer.playing : viewer.message;
  if (viewer.reading) {
    draw_reading(viewer.file.name, message);
  } else if (viewer.mode == ViewMode::kPicture) {
    const SongMap& song = viewer.file.song;
    // The grid may have changed its size: keep both cursors in sight.
    move_cursor(song, picture_width(columns), viewer.picture.cursor, viewer.picture);
    move_lane(song, rows, viewer.picture.lane, viewer.picture);
    draw_picture(PictureScreen{&song, shown_name(viewer), viewer.picture, message, viewer.coding});
  } else {
    // A scroll by nothing fits the position to the grid's present size before it is drawn.
    scroll_text(viewer.pages, rows, columns, 0, 0, viewer.text);
    draw_text(
        TextScreen{&viewer.pages, text_title(viewer), text_keys(viewer), viewer.text, message});
  }
}

bool act_on_view_key(Viewer& viewer, const std::string& key) {
  viewer.message.clear();
  // Comes after the clearing, which would otherwise wipe the note that the player has ended.
  if (viewer.player.pid >= 0) check_player(viewer);
  if (key == " ") {  // stops the player, in the picture and in the text alike
    if (viewer.player.pid >= 0) viewer.message = "stopped";
    stop_player(viewer.player);
    return true;
  }
  if (viewer.mode == ViewMode::kPicture) return act_on_picture_key(viewer, view_key(key));
  return act_on_text_key(viewer, view_key(key));
}

void check_player(Viewer& viewer) {
  if (viewer.player.pid < 0) return;
  std::string trouble;
  // While the player runs the message is left as it is, so the repeated looks during playing do
  // not disturb it.
  if (player_running(viewer.player, trouble)) return;
  viewer.message = trouble.empty() ? std::string("the player has finished")
                                   : one_line_of("the player stopped: " + trouble);
}

void close_viewer(Viewer& viewer) {
  stop_player(viewer.player);
}

void run_viewer(Viewer& viewer) {
  for (;;) {
    draw_viewer(viewer);
    bool playing = viewer.player.pid >= 0;
    // The wait is timed only while playing, so that the player's end is seen without a key;
    // otherwise it blocks.
    std::string key = playing ? WaitKeyFor(kPlayingRefreshMs) : WaitKey();
    if (key.empty()) {
      // An empty key during playing is just the wait running out. With no player and no source of
      // keys, going on would loop forever.
      if (!playing && the_screen().host.next_key == nullptr) return;  // no keys will ever come
      check_player(viewer);
      continue;
    }
    if (!act_on_view_key(viewer, key)) return;
    // The file may have changed while the viewer waited, so it is checked after each key that
    // stays in the file.
    if (note_change(viewer.file)) show_trouble(viewer);
  }
}

}  // namespace quon
