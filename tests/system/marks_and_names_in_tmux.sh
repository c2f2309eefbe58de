#!/usr/bin/env bash
# Marks and names on the file list in a real terminal (tmux, 80 x 25), quon started through its
# companion:
#   - Space shows the new mark on its row at once, before the cursor comes back to it, and an
#     unmarked row loses it at once;
#   - row 1 names the file under the cursor by its own name where the list shows an alias, with
#     its place in the marking order where it is marked, and nothing else of the screen moves;
#   - with NO_COLOR the mark and the cursor bar on a marked line still differ (bold).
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

# 2. Row 1: the own name of the file under the cursor, after the path.
row1_is() { [ "$(row_of "$1" 1 | sed 's/ *$//')" = "$2" ]; }
wait_for "the name of the second song" row1_is marks '[path] C:\  chorus final.mid'
before=$(capture marks | sed -n 2,25p)
tm send-keys -t marks Up
wait_for "the name of the first song" row1_is marks '[path] C:\  chorus draft.mid'
[ "$(capture marks | sed -n 2,25p | sed 3d)" = "$(echo "$before" | sed 3d)" ] ||
  fail "more than row 1 and the cursor changed: $(capture marks | head -5)"
# Marked, final first: each name comes with its place in the marking order.
tm send-keys -t marks Down Space Up Up Space Up
wait_for "the first song's place" row1_is marks '[path] C:\  chorus draft.mid #2'
tm send-keys -t marks Down
wait_for "the second song's place" row1_is marks '[path] C:\  chorus final.mid #1'
tm send-keys -t marks Down
wait_for "a name in the case the host gives" row1_is marks '[path] C:\  intro.mid'
styled_row marks 1 | grep -qF "${esc}[4m${esc}[36m" || fail "row 1 is not underlined cyan"
quit_by_menu marks

# 3. Without colours the mark is reverse, the cursor on a marked line reverse and bold.
start_quon_with() {
  local name=$1
  shift
  rm -f "$work/$name.status"
  tm new-session -d -s "$name" -x 80 -y 25 -c "$songs" \
    "env $* QUON_DRIVES='C=$songs' QUON_HOME='$home' '$bin/quon'; echo \$? > '$work/$name.status'; sleep 600"
}
start_quon_with plain NO_COLOR=1
wait_for "the file list without colours" pane_shows plain "<3 files>"
tm send-keys -t plain Space Space Up
wait_for "the cursor back on the second mark" row1_is plain '[path] C:\  chorus final.mid #2'
sleep 0.2
styled_row plain 3 | grep -q $'\e\\[3[0-7]m' && fail "NO_COLOR: a colour is drawn: $(styled_row plain 3 | cat -v)"
styled_row plain 3 | grep -qF "│${esc}[7m " || fail "NO_COLOR: the mark does not show: $(styled_row plain 3 | cat -v)"
styled_row plain 4 | grep -qF "│${esc}[1;7m " ||
  fail "NO_COLOR: the cursor on a mark is not bold: $(styled_row plain 4 | cat -v)"
quit_by_menu plain

tmux_finish
