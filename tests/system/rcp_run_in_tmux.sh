#!/usr/bin/env bash
# The typical run with a real song of Recomposer and the shipped quon.cfg, as a person does it in
# a real terminal (tmux, 80 x 25): A.MID and then B.RCP marked with Space, the run item of the main
# menu, y to go on, n for the text. rcp2smf converts B.RCP, slgc compiles and merges. Judged on
# disk with midicsv: SMFmerge.MID holds A's notes and then B's from the first bar line after A's
# end (A ends in the middle of its measure), the B.MID rcp2smf made is gone and both sources are
# untouched.
#
#   rcp_run_in_tmux.sh BIN_DIR
set -u
source "$(dirname "$0")/../support/tmux_session.sh"
source "$(dirname "$0")/quon_fixture.sh"
begin_quon_test "$1" midicsv csvmidi
built=$(realpath "$1")
[ -x "$built/rcp2smf_songgen" ] || fail "rcp2smf_songgen is not built in $built"

# The songs, and the shipped quon.cfg in the home with the programs it names.
songs="$work/My Songs"
home="$bin"
mkdir -p "$songs"
# A: three quarter notes of a 4/4 measure at timebase 480, its end after the third.
song_csv 60 62 64 1440 | csvmidi - "$songs/A.MID" || fail "csvmidi could not make A.MID"
# B: a measure of three quarter notes at timebase 48.
"$built/rcp2smf_songgen" notes "$songs/B.RCP" 72 74 76 || fail "B.RCP could not be made"
sum_a=$(cksum <"$songs/A.MID")
sum_b=$(cksum <"$songs/B.RCP")

start_quon run
wait_for "the file list" pane_shows run "<2 files>"
start_merge run "A       .MID" "B       .RCP"
go_on run
drop_text run
# B from the bar line at 1920, its 48 ticks a beat now 480, in its own 3/4.
notes_are "$songs/SMFmerge.MID" $'0 60\n480 62\n960 64\n1920 72\n2400 74\n2880 76' \
  "the merged notes are not A's and then B's from the next bar line"
if file_exists "$songs/SMFmerge.MID"; then
  meters=$(midicsv "$songs/SMFmerge.MID" |
    awk -F', *' '$3 == "Time_signature" { print $2, $4 "/" $5 }')
  [ "$meters" = $'0 4/2\n1920 3/2' ] || fail "the merged meters are not A's 4/4, then B's 3/4: $meters"
fi
unchanged "$songs/A.MID" "$sum_a"
unchanged "$songs/B.RCP" "$sum_b"
gone_from "$songs" B.MID A.SLG B.SLG SMFmerge.SLG
pane_shows run "<3 files>" || fail "the list does not show the merged file: $(row_of run 2)"
quit_by_menu run

tmux_finish
