#!/usr/bin/env bash
# A run that meets files gone or is stopped at the check, in a real terminal (tmux, 80 x 25),
# quon started through its companion:
#   - a marked file deleted before the run is said on the check screen, in the check's own
#     style, before the question to go on; a whole directory gone likewise;
#   - stopping at the question (n, Ctrl+C and y, SIGHUP to the system) leaves none of the SLG
#     texts that the run made, and a text the user had as it was.
#
#   stopped_run_in_tmux.sh BIN_DIR
set -u
source "$(dirname "$0")/../support/tmux_session.sh"
source "$(dirname "$0")/quon_fixture.sh"
begin_quon_test "$1" csvmidi
make_fixture

songs="$work/Songs"
mkdir -p "$songs"
for n in 1 2 3; do song_csv 60 62 6$n | csvmidi - "$songs/R$n.MID"; done
# A text the user had, marked too: merged as it is and never deleted.
"$bin/slgc" "$songs/R1.MID" && mv "$songs/R1.SLG" "$songs/U.SLG" || fail "slgc made no text"
user_text=$(cksum <"$songs/U.SLG")
companion_of() { pgrep -P "$(flag "$1" pane_pid)" -x quon; }
system_of() { pgrep -P "$(companion_of "$1")" -x quon-system; }

# 1. R2 deleted after the list was read: said, then asked; n leaves no text of the run.
start_quon gone
wait_for "the file list" pane_shows gone "<4 files>"
mark_in_order gone "R1      .MID" "R2      .MID" "R3      .MID" "U       .SLG"
rm "$songs/R2.MID"
run_from_menu gone
pane_shows gone " check now : R2.MID       ... not found  ... pass" ||
  fail "the gone file is not said: $(capture gone | sed -n 2,8p)"
pane_shows gone " check now : R1.SLG" || fail "R1 is not checked"
pane_shows gone " check now : R3.SLG" || fail "R3 is not checked"
row=$(capture gone | grep -n "R2.MID" | cut -d: -f1)
screen_rows gone "$row" "$row" | grep -qF $'\e[31mnot' ||
  fail "the gone line is not red: $(screen_rows gone "$row" "$row" | cat -v)"
tm send-keys -t gone n
wait_for "the file list after n" pane_shows gone "<3 files>"
gone_from "$songs" R1.SLG R3.SLG
unchanged "$songs/U.SLG" "$user_text"
quit_by_menu gone

# 2. Ctrl+C and y at the question: quon ends, and the texts of the run with it.
song_csv 60 62 67 | csvmidi - "$songs/R2.MID"
start_quon quit
wait_for "the file list" pane_shows quit "<4 files>"
mark_in_order quit "R1      .MID" "R2      .MID" "U       .SLG"
run_from_menu quit
file_exists "$songs/R1.SLG" || fail "the run made no R1.SLG"
tm send-keys -t quit C-c
wait_for "the quit pop-up" pane_shows quit "quit.  [y]es / [n]o"
tm send-keys -t quit y
wait_for "quon to end" ended_with quit 0
gone_from "$songs" R1.SLG R2.SLG
unchanged "$songs/U.SLG" "$user_text"

# 3. SIGHUP to the system at the question: it ends by the signal, without the texts of the run.
start_quon hangup
wait_for "the file list" pane_shows hangup "<4 files>"
mark_in_order hangup "R2      .MID" "R3      .MID" "U       .SLG"
run_from_menu hangup
system=$(system_of hangup)
[ -n "$system" ] || fail "no quon-system"
file_exists "$songs/R3.SLG" || fail "the run made no R3.SLG"
kill -HUP "$system"
wait_for "quon to end" eval '[ -n "$(status_of hangup)" ]'
gone_from "$songs" R2.SLG R3.SLG
unchanged "$songs/U.SLG" "$user_text"

# 4. The whole directory gone: every marked file is said, then the question; y goes back to the
# list, which shows the drive's root.
mkdir -p "$songs/Old"
for n in 4 5; do song_csv 60 62 6$n | csvmidi - "$songs/Old/S$n.MID"; done
start_quon whole
wait_for "the file list" pane_shows whole "<5 files>"
tm send-keys -t whole Enter  # into OLD, the first line
wait_for "the directory's list" pane_shows whole "[path] C:\\OLD\\"
mark_in_order whole "S4      .MID" "S5      .MID"
rm -r "$songs/Old"
run_from_menu whole
pane_shows whole " check now : S4.MID       ... not found  ... pass" ||
  fail "S4 is not said: $(capture whole | sed -n 2,8p)"
pane_shows whole " check now : S5.MID       ... not found  ... pass" || fail "S5 is not said"
tm send-keys -t whole y
wait_for "the root's list" pane_shows whole "[path] C:\\ "
quit_by_menu whole

tmux_finish
