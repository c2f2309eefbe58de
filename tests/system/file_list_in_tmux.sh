#!/usr/bin/env bash
# The file list in a real terminal (tmux, 80 x 25), quon started through its companion:
#   - the editor key hands the cursor file to a command that writes down its arguments; quon
#     starts again on the same entry at the same row of the window;
#   - Stop then "no", on the file list and in the mask entry's line input: the screen and the
#     cursor are exactly as before, and the input goes on;
#   - the directory tree: down to a directory, Enter lists it; ".." comes back to it;
#   - a terminal made too small and then large again while the list is open.
#
#   file_list_in_tmux.sh BIN_DIR
set -u
source "$(dirname "$0")/../support/tmux_session.sh"
source "$(dirname "$0")/quon_fixture.sh"
begin_quon_test "$1" csvmidi
make_fixture

# Rows 1-23 with their attributes (row 24 holds the free space, which may change meanwhile).
window_of() { screen_rows "$1" 1 23; }
same_window() { [ "$(window_of "$1")" = "$2" ]; }
whole_screen() { screen_rows "$1" 1 25; }
same_screen() { [ "$(whole_screen "$1")" = "$2" ]; }

# 1. The editor key and the restart on the same entry and row: 40 songs, the cursor moved down
# 30 lines, so the window has scrolled and the cursor stands on its last row.
songs="$work/Many Songs"
mkdir -p "$songs"
for i in $(seq 10 49); do song_csv 60 62 64 | csvmidi - "$songs/song$i.mid"; done
start_quon edit
wait_for "the file list" pane_shows edit "<40 files>"
# The 8.3 name of the entry on a window row.
entry_on() { row_of "$1" "$2" | sed 's/^│ //' | cut -c1-12; }
line11=$(entry_on edit 13)  # line 11 of the list, before any move
for i in $(seq 1 30); do tm send-keys -t edit Down; done
# Lines 11-31 are shown once the cursor is on line 31 (it scrolled the window ten times).
wait_for "the window to scroll" eval '[ "$(entry_on edit 3)" = "$line11" ]'
sleep 0.3
before=$(window_of edit)
entry=$(entry_on edit 23)
host_name=$(echo "$entry" | cut -c1-8 | tr -d ' ' | tr 'A-Z' 'a-z').mid
tm send-keys -t edit e
wait_for "the editor command to run" file_exists "$home/recorded"
if wait_for "quon to start again on the same entry and row" same_window edit "$before"; then
  grep -qx "arg=$host_name" "$home/recorded" || fail "the editor got: $(cat "$home/recorded"), not $host_name"
  grep -qx "cwd=$songs" "$home/recorded" || fail "the editor ran elsewhere: $(grep cwd= "$home/recorded")"
  [ "$(grep -c arg= "$home/recorded")" = 1 ] || fail "the editor got more than the cursor file"
else
  echo "before:"; echo "$before" | sed -n 20,23p | cat -v
  echo "after:"; window_of edit | sed -n 20,23p | cat -v
fi
pane_shows edit "<40 files>" || fail "the restarted list is not the same directory"

# 2. Stop then no on the file list: everything as before, the cursor still hidden.
before=$(whole_screen edit)
tm send-keys -t edit C-c
wait_for "the quit pop-up" pane_shows edit "quit.  [y]es / [n]o"
tm send-keys -t edit n
wait_for "the file list exactly as before" same_screen edit "$before"
flag_is edit cursor_flag 0 || fail "the cursor shows on the file list after the pop-up"

# 3. Stop then no in a line input: the mask entry goes on with its text and its cursor.
tm send-keys -t edit m
wait_for "the mask entry" pane_shows edit " mask ["
tm send-keys -t edit a b
wait_for "the typed text" pane_shows edit "ab"
sleep 0.2
before=$(whole_screen edit)
cursor="$(flag edit cursor_x),$(flag edit cursor_y)"
flag_is edit cursor_flag 1 || fail "the line input shows no cursor"
tm send-keys -t edit C-c
wait_for "the quit pop-up" pane_shows edit "quit.  [y]es / [n]o"
tm send-keys -t edit Escape
wait_for "the mask entry exactly as before" same_screen edit "$before"
flag_is edit cursor_flag 1 || fail "the cursor is hidden after the pop-up"
[ "$(flag edit cursor_x),$(flag edit cursor_y)" = "$cursor" ] || fail "the cursor moved"
tm send-keys -t edit c
wait_for "the input to go on" pane_shows edit "abc"
tm send-keys -t edit Escape
wait_for "the mask entry to close" pane_lacks edit " mask ["
pane_shows edit "<40 files>" || fail "Esc in the mask entry changed the list"

# 4. A terminal made too small, then large again: the list comes back as it was.
before=$(whole_screen edit)
tm resize-window -t edit -x 60 -y 20
wait_for "the size message" pane_shows edit "quon needs"
tm resize-window -t edit -x 80 -y 25
wait_for "the list to be drawn again" same_screen edit "$before"
tm send-keys -t edit Escape
wait_for "the main menu" pane_shows edit "<menu>"
tm send-keys -t edit Up Enter
wait_for "the menu's quit to end quon" ended_with edit 0

# 5. The tree: a subdirectory taken with Enter, and ".." back to it.
songs="$work/My Songs"
mkdir -p "$songs/Sub Dir"
song_csv 60 62 64 | csvmidi - "$songs/Sub Dir/inner.mid"
start_quon tree
wait_for "the file list" pane_shows tree "<3 files>"
tm send-keys -t tree t
wait_for "the tree" pane_shows tree "<2 dir's>"
pane_shows tree "SUBDIR~1" || fail "the tree does not show the subdirectory: $(capture tree | head -5)"
tm send-keys -t tree Down
wait_for "the file check window" pane_shows tree "INNER.MID"
tm send-keys -t tree Enter
wait_for "the subdirectory's list" pane_shows tree "[path] C:\\SUBDIR~1\\"
pane_shows tree "INNER   .MID" || fail "the subdirectory's file is not listed"
row_of tree 3 | grep -qF "│ ..    " || fail "the first line is not ..: $(row_of tree 3)"
tm send-keys -t tree Enter
wait_for "the parent's list" pane_shows tree "<3 files>"
pane_shows tree "[path] C:\\ " || fail "not back at the root: $(row_of tree 1)"
tm send-keys -t tree Space Escape
wait_for "the main menu" pane_shows tree "<menu>"
tm send-keys -t tree Up Enter
wait_for "the menu's quit to end quon" ended_with tree 0

tmux_finish
