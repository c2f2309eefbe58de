#!/usr/bin/env bash
# The README's first command and its "Try it" keys: scripts/demo.sh starts quon on the bundled
# songs with the shipped quon.cfg; Down (the first line is ".."), Space, Space, Down twice and
# Space, Esc, Down, Enter, y to go on and n for the text file give SMFmerge.MID with the notes of
# the three songs marked (KOHAKU.SNG, MARCH.MMC and RONDO.RCP, converted by sng2smf, mm2smf and
# rcp2smf).
#
#   demo_in_tmux.sh BIN_DIR
set -u
source "$(dirname "$0")/../support/tmux_session.sh"
source "$(dirname "$0")/quon_fixture.sh"
source_dir=$(realpath "$(dirname "$0")/../..")
# The programs installed in $work/bin make $work a build that is already made, for demo.sh.
begin_quon_test "$1" midicsv
demo="$work/demo"

tm new-session -d -s demo -x 80 -y 25 \
  "env QUON_BUILD_DIR='$work' QUON_DEMO_DIR='$demo' '$source_dir/scripts/demo.sh'; echo \$? > '$work/demo.status'; sleep 600"
wait_for "the demo's file list" pane_shows demo "<8 files>"
merge_rows demo "$demo" 1 2 5  # KOHAKU.SNG, MARCH.MMC and RONDO.RCP
quit_by_menu demo
tmux_finish
