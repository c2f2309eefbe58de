#!/usr/bin/env bash
# quon as a person starts it: the companion `quon` in a real terminal (tmux, 80 x 25), in a
# directory of songs, with the shipped quon.cfg beside it. It must find its companion, read the
# configuration (tools found, switches set, environment references expanded), show the current
# directory, and end cleanly through the main menu or the Stop key. The fatal start-up conditions
# must show their messages and end with a failure status.
#
# The programs are installed for the test in its own directory, as a person installs them: what
# the screens show of their place then looks the same wherever the checkout lies, however long
# its path.
#
#   quon_in_tmux.sh BIN_DIR
set -u
source "$(dirname "$0")/../support/tmux_session.sh"
source "$(dirname "$0")/quon_fixture.sh"
begin_quon_test "$1"

songs="$work/My Songs"
mkdir -p "$songs"
printf 'MThd' >"$songs/my first song.mid"

# Runs a command line in a new session; the pane records the exit status in $work/<name>.status
# and stays open for capturing.
start() {
  local name=$1 directory=$2
  shift 2
  rm -f "$work/$name.status"
  tm new-session -d -s "$name" -x 80 -y 25 -c "$directory" \
    "env $* ; echo \$? > '$work/$name.status'; sleep 600"
}

# 1. A normal start: the file list shows the current directory in 8.3 names, and the switch panel
# what the shipped quon.cfg gave: the merger, the compiler and the RCP converter on (their
# %QUON_BIN% programs were found, so the references were expanded), GM chosen. The main menu's
# last item ends quon and gives the screen back.
# Drive C is the test's own directory: the 8.3 names of the path above it would change with the
# other directories that come and go beside it in /tmp while tests run in parallel.
start normal "$songs" "QUON_DRIVES='C=$work'" "'$bin/quon'"
if wait_for "the file list" pane_shows normal "<2 files>"; then
  row=$(capture normal | head -n 1)
  [[ $row == "[path] C:\\MYSONG~1\\ "* ]] || fail "the path is not shown in 8.3 names: $row"
  pane_shows normal "│ MYFIRS~1.MID" || fail "the song is not listed: $(capture normal | sed -n 3,5p)"
  for shown in "merger    sw : [  on ]" "compiler  sw : [  on ]" "rcp -> mid  converter sw : [  on ]" \
    "GM sound module selection : [  on ]" "GS sound module selection : [ off ]"; do
    pane_shows normal "$shown" || fail "the switch panel lacks \"$shown\": $(capture normal | sed -n 3,13p)"
  done
fi
tm send-keys -t normal Escape
wait_for "the main menu" pane_shows normal "<menu>"
pane_shows normal "[ 処 理  実 行 ]" || fail "Japanese text is not shown: $(capture normal | sed -n 10,14p)"
tm send-keys -t normal Down
tm send-keys -t normal Down
tm send-keys -t normal Enter
wait_for "the menu's quit to end quon" ended_with normal 0
pane_lacks normal "<switch>" || fail "the screen was not given back after the quit"

# 2. The Stop key (Ctrl+C) asks, and yes ends it.
start stop "$songs" "QUON_DRIVES='C=$work'" "'$bin/quon'"
wait_for "the second start" pane_shows stop "<2 files>" && tm send-keys -t stop C-c
wait_for "the quit question" pane_shows stop "quit.  [y]es / [n]o" && tm send-keys -t stop y
wait_for "yes to end quon" ended_with stop 0
pane_lacks stop "<switch>" || fail "the screen was not given back after the Stop key"

# 3. No quon.cfg in any of its places: the user's and the machine's configuration directories,
# the default beside the programs (a copy of them without it). The companion says where it
# looked and starts nothing.
mkdir -p "$work/empty home" "$work/bare"
cp "$bin/quon" "$bin/quon-system" "$work/bare/"
start nocfg "$songs" "-u QUON_HOME" "'$work/bare/quon'"
wait_for "the missing-configuration message" \
  pane_shows_line nocfg "quon: no quon.cfg found; looked for $XDG_CONFIG_HOME/quon/quon.cfg, $XDG_CONFIG_DIRS/quon/quon.cfg, $work/share/quon/quon.cfg"
wait_for "a failure status" ended_with nocfg 1
# A QUON_HOME without quon.cfg is the home all the same: the default beside the programs is not
# read in its place, and the message names the directory looked in.
start nohome "$songs" "QUON_HOME='$work/empty home'" "'$bin/quon'"
wait_for "the missing-configuration message of the home" \
  pane_shows_line nohome "quon: $work/empty home/quon.cfg : not exist in the same directory with 'quon.com'.  (QUON_HOME is $work/empty home)"
wait_for "a failure status" ended_with nohome 1

# 4. An environment variable that quon.cfg names is not set.
mkdir -p "$work/env home"
printf '@quon\r\n[temp] %%QUON_TEST_UNSET%%/\r\n' > "$work/env home/quon.cfg"
start noenv "$songs" "QUON_HOME='$work/env home'" "'$bin/quon'"
wait_for "the environment message, with the file and the line" \
  pane_shows_line noenv "%quon_test_unset% : failed to get environment variable.  ($work/env home/quon.cfg line 2)"
wait_for "a failure status" ended_with noenv 1

# 5. The system started without its companion.
start alone "$songs" "'$bin/quon-system'"
wait_for "the not-found message" \
  pane_shows_line alone "quon.exe : faild to get interrupt address.  weep...  (^^*"
wait_for "a failure status" ended_with alone 1

tmux_finish
