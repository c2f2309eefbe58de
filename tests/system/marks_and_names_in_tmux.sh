#!/usr/bin/env bash
# Marks and names on the file list in a real terminal (tmux, 80 x 25), quon started through its
# companion:
#   - Space shows the new mark on its row at once, before the cursor comes back to it, and an
#     unmarked row loses it at once;
#
#   marks_and_names_in_tmux.sh BIN_DIR
set -u
source "$(dirname "$0")/../support/tmux_session.sh"
source "$(dirname "$0")/quon_fixture.sh"
begin_quon_test "$1" csvmidi
make_fixture

esc=$'\e'
# Row r of the pane with its attributes.
styled_row() { screen_rows "$1" "$2" "$2"; }
# True when the entry on row r is drawn in reverse video (a mark), white on the row's start.
reverse_on() { styled_row "$1" "$2" | grep -qF "│${esc}[7m${esc}[37m "; }

songs="$work/Chorus"
mkdir -p "$songs"
song_csv 60 62 64 | csvmidi - "$songs/chorus final.mid"
song_csv 72 74 76 | csvmidi - "$songs/chorus draft.mid"
song_csv 65 67 69 | csvmidi - "$songs/intro.mid"
start_quon marks
wait_for "the file list" pane_shows marks "<3 files>"

# 1. Space marks the first song and moves on: its row is reverse now, the cursor on the next.
tm send-keys -t marks Space
wait_for "the mark to show on its row" reverse_on marks 3
styled_row marks 4 | grep -qF "│${esc}[4m" || fail "the cursor is not on row 4: $(styled_row marks 4 | cat -v)"
# Unmarked again from above: plain at once, while the cursor stands on the row below.
tm send-keys -t marks Up Space
wait_for "the cursor on row 4 again" eval 'styled_row marks 4 | grep -qF "│${esc}[4m"'
reverse_on marks 3 && fail "the unmarked row still looks marked: $(styled_row marks 3 | cat -v)"

quit_by_menu marks
tmux_finish
