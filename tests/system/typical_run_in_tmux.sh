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

# 1. The typical run.
start_quon run
wait_for "the file list" pane_shows run "<2 files>"
start_merge run "A       .MID" "B       .RCP"
pane_shows run "基準Timebase = 480" || fail "the reference timebase is not shown: $(capture run)"
go_on run
pane_shows run "Merged Text File : C:\\SMFmerge.SLG" || fail "completion: $(capture run)"
drop_text run
notes_are "$songs/SMFmerge.MID" $'0 60\n480 62\n960 64\n1920 72\n2400 74\n2880 76' \
  "the merged notes are not A's and then B's"
unchanged "$songs/A.MID" "$sum_a"
unchanged "$songs/B.RCP" "$sum_b"
gone_from "$songs" B.MID A.SLG B.SLG SMFmerge.SLG
pane_shows run "<3 files>" || fail "the list does not show the merged file: $(row_of run 2)"
quit_by_menu run

# 2. Stop during the merge, then yes.
rm -f "$songs/SMFmerge.MID"
start_quon stop
wait_for "the file list" pane_shows stop "<2 files>"
start_merge stop "A       .MID" "B       .RCP"
tm send-keys -t stop C-c
wait_for "the quit pop-up" pane_shows stop "quit.  [y]es / [n]o"
tm send-keys -t stop y
wait_for "quon to end" ended_with stop 0
[ ! -e "$songs/SMFmerge.MID" ] || fail "a merged file was made after quitting"
unchanged "$songs/A.MID" "$sum_a"
unchanged "$songs/B.RCP" "$sum_b"
pane_lacks stop "処理を続けますか" || fail "the screen was not cleared"
flag_is stop alternate_on 0 || fail "the terminal is still on the alternate screen"
flag_is stop cursor_flag 1 || fail "the cursor was not given back"

tmux_finish
