#!/usr/bin/env bash
# quon in English, as a user who does not read Japanese has it: started under an English locale
# (en_US.UTF-8, which this machine need not have installed) in a real terminal (tmux, 80 x 25),
# the file list, the main menu, the overwrite dialog, the check, the completion and the quit
# pop-up show their English texts while A.MID and B.RCP are merged. Then QUON_LANG=ja under the
# same locale shows the original texts, and so does the English locale once the catalogues are
# gone from beside the programs (a tree moved without them).
#
#   english_in_tmux.sh BIN_DIR
set -u
source "$(dirname "$0")/../support/tmux_session.sh"
source "$(dirname "$0")/quon_fixture.sh"
begin_quon_test "$1" midicsv csvmidi
cp -r "$(realpath "$1")/locale" "$bin/" || fail "the catalogues are not built in $1"
make_fixture
# A text of A's from before: converting A.MID asks before it is replaced.
printf '%s\r\n' "%MIDIFILE" "@MThd" "@FORMAT 1" "@TIMEBASE 480" "@END" >"$songs/A.SLG"

# Starts quon in session NAME with the variables given (NAME=VALUE ...) besides the fixture's.
start_quon_with() {
  local name=$1
  shift
  rm -f "$work/$name.status"
  tm new-session -d -s "$name" -x 80 -y 25 -c "$songs" \
    "env QUON_DRIVES='C=$songs' QUON_HOME='$home' $* '$bin/quon'; echo \$? > '$work/$name.status'; sleep 600"
}

# 1. The merge in English.
start_quon_with english LANG=en_US.UTF-8
wait_for "the file list" pane_shows english "<3 files>"
pane_shows english "Drive   Tree  Filer  Editor  Mask" || fail "the key bar: $(row_of english 25)"
pane_shows english "merged filename   -> : [ SMFmerge ]" || fail "the switches: $(capture english)"
mark_in_order english "A       .MID" "B       .RCP"
tm send-keys -t english Escape
wait_for "the main menu" pane_shows english "[   Settings   ]"
pane_shows english "[     Run      ]" || fail "the menu: $(capture english)"
pane_shows english "[     Quit     ]" || fail "the menu: $(capture english)"
tm send-keys -t english Down Enter
wait_for "the overwrite dialog" pane_shows english "Target file already exists"
pane_shows english "Source     : A.MID" || fail "the dialog: $(capture english)"
pane_shows english "[ Overwrite  this file only ]" || fail "the dialog: $(capture english)"
pane_shows english "[            Abort          ]" || fail "the dialog: $(capture english)"
tm send-keys -t english Enter
wait_for "the check" pane_shows english "SMF merge: Format Type/Timebase Check"
pane_shows english "Ref.Timebase = 480" || fail "the check: $(capture english)"
pane_shows english "Merge these files?  [y]es / [n]o" || fail "the check: $(capture english)"
tm send-keys -t english C-c
wait_for "the quit pop-up" pane_shows english "Quit?  [y]es / [n]o"
pane_shows english "SMF merging front end" || fail "the pop-up: $(capture english)"
tm send-keys -t english n
wait_for "the check again" pane_lacks english "Quit?  [y]es / [n]o"
tm send-keys -t english y
wait_for "the completion" pane_shows english "SMF merge: Done"
pane_shows english "Thanks for waiting..." || fail "the completion: $(capture english)"
pane_shows english "Keep this merged text file?  [y]es / [n]o" || fail "$(capture english)"
pane_lacks english "作業完了" || fail "an original text in English: $(capture english)"
tm send-keys -t english n
wait_for "the file list again" pane_shows english "SMFMERGE.MID"
notes_are "$songs/SMFmerge.MID" $'0 60\n480 62\n960 64\n1920 72\n2400 74\n2880 76' \
  "the merged notes are not A's and then B's"
tm send-keys -t english Escape
wait_for "the main menu" pane_shows english "[     Quit     ]"
tm send-keys -t english Up Enter
wait_for "the menu's quit to end quon" ended_with english 0

# 2. QUON_LANG=ja for one run: the original texts under the English locale.
start_quon_with japanese LANG=en_US.UTF-8 QUON_LANG=ja
wait_for "the file list" pane_shows japanese "files>"
pane_shows japanese "Logdsk" || fail "QUON_LANG=ja: $(row_of japanese 25)"
tm send-keys -t japanese Escape
wait_for "the original menu" pane_shows japanese "[ 設 定  続 行 ]"
tm send-keys -t japanese Up Enter
wait_for "the menu's quit to end quon" ended_with japanese 0

# 3. Without the catalogues the English locale shows the original texts, and quon works.
rm -rf "$bin/locale"
start_quon_with moved LANG=en_US.UTF-8
wait_for "the file list" pane_shows moved "files>"
pane_shows moved "Logdsk" || fail "no catalogue: $(row_of moved 25)"
tm send-keys -t moved Escape
wait_for "the original menu" pane_shows moved "[ 処 理  実 行 ]"
tm send-keys -t moved Up Enter
wait_for "the menu's quit to end quon" ended_with moved 0
tmux_finish
