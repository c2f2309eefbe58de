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
csvmidi - "$songs/A.MID" <<'CSV' || fail "csvmidi could not make A.MID"
0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 1440, End_track
2, 0, Start_track
2, 0, Note_on_c, 0, 60, 100
2, 480, Note_off_c, 0, 60, 0
2, 480, Note_on_c, 0, 62, 100
2, 960, Note_off_c, 0, 62, 0
2, 960, Note_on_c, 0, 64, 100
2, 1440, Note_off_c, 0, 64, 0
2, 1440, End_track
0, 0, End_of_file
CSV
# B: a measure of three quarter notes at timebase 48.
"$built/rcp2smf_songgen" notes "$songs/B.RCP" 72 74 76 || fail "B.RCP could not be made"
sum_a=$(cksum <"$songs/A.MID")
sum_b=$(cksum <"$songs/B.RCP")

# The notes that sound, in time order: "tick note" per line.
notes_of() {
  midicsv "$1" | awk -F', *' '$3 == "Note_on_c" && $6 > 0 { print $2, $5 }' | sort -n -s -k1,1
}

start_quon run
wait_for "the file list" pane_shows run "<2 files>"
mark_in_order run "A       .MID" "B       .RCP"
tm send-keys -t run Escape
wait_for "the main menu" pane_shows run "<menu>"
tm send-keys -t run Down Enter
wait_for "the question to go on" pane_shows run "処理を続けますか"
tm send-keys -t run y
wait_for "the completion screen" pane_shows run "作業完了"
tm send-keys -t run n
wait_for "the file list again" pane_shows run "SMFMERGE.MID"
if file_exists "$songs/SMFmerge.MID"; then
  # B from the bar line at 1920, its 48 ticks a beat now 480.
  expected=$'0 60\n480 62\n960 64\n1920 72\n2400 74\n2880 76'
  got=$(notes_of "$songs/SMFmerge.MID")
  [ "$got" = "$expected" ] || fail "the merged notes are not A's and then B's from its bar: $got"
  meters=$(midicsv "$songs/SMFmerge.MID" | awk -F', *' '$3 == "Time_signature" { print $2, $4 "/" $5 }')
  [ "$meters" = $'0 4/2\n1920 3/2' ] || fail "the merged meters are not A's 4/4, then B's 3/4: $meters"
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

tmux_finish
