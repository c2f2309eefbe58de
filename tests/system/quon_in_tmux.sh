#!/usr/bin/env bash
# quon as a person starts it: the companion `quon` in a real terminal (tmux, 80 x 25), in a
# directory of songs, with the shipped quon.cfg beside it. It must find its companion, read the
# configuration (tools found, switches set, environment references expanded), show the current
# directory, and end cleanly with Esc or the Stop key. The fatal start-up conditions must show
# their messages and end with a failure status.
#
#   quon_in_tmux.sh BIN_DIR
set -u
source "$(dirname "$0")/../support/tmux_session.sh"
bin=$(realpath "$1")
term=$(available_terms tmux-256color screen-256color screen | head -n 1)
if [ -z "$term" ]; then
  echo "SKIP: no terminfo entry for tmux or screen"
  exit 77
fi
tmux_setup "$term"

songs="$work/My Songs"
mkdir -p "$songs"

# Runs a command line in a new session; the pane records the exit status in $work/<name>.status
# and stays open for capturing.
start() {
  local name=$1 directory=$2
  shift 2
  rm -f "$work/$name.status"
  tm new-session -d -s "$name" -x 80 -y 25 -c "$directory" \
    "env $* ; echo \$? > '$work/$name.status'; sleep 600"
}
status_of() { cat "$work/$1.status" 2>/dev/null; }
ended_with() { [ "$(status_of "$1")" = "$2" ]; }

# 1. A normal start: the status screen shows where quon stands and what quon.cfg gave.
start normal "$songs" "QUON_DRIVES='C=/'" "'$bin/quon'"
if wait_for "the first screen" pane_shows normal "[path] C:\\"; then
  pane_shows normal "MYSONG~1" || fail "the path is not shown in 8.3 names: $(capture normal | head -1)"
  pane_shows normal "configuration : C:\\" || fail "no configuration path"
  pane_shows normal "merger on   compiler on   rcp --" || fail "switches: $(capture normal | grep merger)"
  pane_shows normal "compiler : $bin/slgc \$c" || fail "the compiler template was not expanded"
  pane_shows normal "work dir : /" || fail "no work directory"
  pane_shows normal "ファイル一覧" || fail "Japanese text is not shown"
fi
tm send-keys -t normal Escape
wait_for "Esc to end quon" ended_with normal 0
pane_lacks normal "configuration" || fail "the screen was not given back after Esc"

# 2. The Stop key (Ctrl+C) ends it too.
start stop "$songs" "'$bin/quon'"
wait_for "the second start" pane_shows stop "[path]" && tm send-keys -t stop C-c
wait_for "Ctrl+C to end quon" ended_with stop 0

# 3. No quon.cfg in the companion's home.
mkdir -p "$work/empty home"
start nocfg "$songs" "QUON_HOME='$work/empty home'" "'$bin/quon'"
wait_for "the missing-configuration message" \
  pane_shows_line nocfg "quon.cfg : not exist in the same directory with 'quon.com'."
wait_for "a failure status" ended_with nocfg 1

# 4. An environment variable that quon.cfg names is not set.
mkdir -p "$work/env home"
printf '@quon\r\n[temp] %%QUON_TEST_UNSET%%/\r\n' > "$work/env home/quon.cfg"
start noenv "$songs" "QUON_HOME='$work/env home'" "'$bin/quon'"
wait_for "the environment message" \
  pane_shows_line noenv "%quon_test_unset% : failed to get environment variable."
wait_for "a failure status" ended_with noenv 1

# 5. The system started without its companion.
start alone "$songs" "'$bin/quon-system'"
wait_for "the not-found message" \
  pane_shows_line alone "quon.exe : faild to get interrupt address.  weep...  (^^*"
wait_for "a failure status" ended_with alone 1

tmux_finish
