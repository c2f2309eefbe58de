#!/usr/bin/env bash
# The typical run, as a person does it in a real terminal (tmux, 80 x 25): quon started through
# its companion in a directory of songs, A.MID and then B.RCP marked with Space, the run item of
# the main menu, the questions answered; the test converter turns B.RCP into B.MID, the real slgc
# compiles and merges. Judged on disk with midicsv: SMFmerge.MID holds A's notes and then B's,
# the sources are untouched and the intermediate files are gone.
#
# Then the Stop key during the merge, answered yes: the program ends, no merged file is made, the
# sources are intact and the terminal is given back.
#
#   typical_run_in_tmux.sh BIN_DIR
set -u
source "$(dirname "$0")/../support/tmux_session.sh"
source "$(dirname "$0")/quon_fixture.sh"
begin_quon_test "$1" midicsv csvmidi
make_fixture
sum_a=$(cksum <"$songs/A.MID")
sum_b=$(cksum <"$songs/B.RCP")

# The notes that sound, in time order: "tick note" per line.
notes_of() {
  midicsv "$1" | awk -F', *' '$3 == "Note_on_c" && $6 > 0 { print $2, $5 }' | sort -n -s -k1,1
}

# 1. The typical run.
start_quon run
wait_for "the file list" pane_shows run "<2 files>"
mark_in_order run "A       .MID" "B       .RCP"
wait_for "two marked files" true
tm send-keys -t run Escape
wait_for "the main menu" pane_shows run "<menu>"
tm send-keys -t run Down Enter
wait_for "the question to go on" pane_shows run "処理を続けますか"
pane_shows run "基準Timebase = 480" || fail "the reference timebase is not shown: $(capture run)"
tm send-keys -t run y
wait_for "the completion screen" pane_shows run "作業完了"
pane_shows run "Merged Text File : C:\\SMFmerge.SLG" || fail "completion: $(capture run)"
tm send-keys -t run n
wait_for "the file list again" pane_shows run "SMFMERGE.MID"
if file_exists "$songs/SMFmerge.MID"; then
  expected=$'0 60\n480 62\n960 64\n1920 72\n2400 74\n2880 76'
  got=$(notes_of "$songs/SMFmerge.MID")
  [ "$got" = "$expected" ] || fail "the merged notes are not A's and then B's: $got"
else
  fail "no SMFmerge.MID: $(ls "$songs")"
fi
[ "$(cksum <"$songs/A.MID")" = "$sum_a" ] || fail "A.MID was changed"
[ "$(cksum <"$songs/B.RCP")" = "$sum_b" ] || fail "B.RCP was changed"
for gone in B.MID A.SLG B.SLG SMFmerge.SLG; do
  [ ! -e "$songs/$gone" ] || fail "$gone was left behind"
done
pane_shows run "<3 files>" || fail "the list does not show the merged file: $(row_of run 2)"
tm send-keys -t run Escape
wait_for "the main menu" pane_shows run "<menu>"
tm send-keys -t run Up Enter
wait_for "the menu's quit to end quon" ended_with run 0

# 2. Stop during the merge, then yes.
rm -f "$songs/SMFmerge.MID"
start_quon stop
wait_for "the file list" pane_shows stop "<2 files>"
mark_in_order stop "A       .MID" "B       .RCP"
tm send-keys -t stop Escape
wait_for "the main menu" pane_shows stop "<menu>"
tm send-keys -t stop Down Enter
wait_for "the question to go on" pane_shows stop "処理を続けますか"
tm send-keys -t stop C-c
wait_for "the quit pop-up" pane_shows stop "quit.  [y]es / [n]o"
tm send-keys -t stop y
wait_for "quon to end" ended_with stop 0
[ ! -e "$songs/SMFmerge.MID" ] || fail "a merged file was made after quitting"
[ "$(cksum <"$songs/A.MID")" = "$sum_a" ] || fail "A.MID was changed"
[ "$(cksum <"$songs/B.RCP")" = "$sum_b" ] || fail "B.RCP was changed"
pane_lacks stop "処理を続けますか" || fail "the screen was not cleared"
flag_is stop alternate_on 0 || fail "the terminal is still on the alternate screen"
flag_is stop cursor_flag 1 || fail "the cursor was not given back"

tmux_finish
