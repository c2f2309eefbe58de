#!/usr/bin/env bash
# Ctrl+C (the Stop key) while an external program runs, in a real terminal (tmux, 80 x 25): the
# program gets it and may end on it; quon and quon-system go on as after any tool, without the
# quit question.
#   - a slow converter of the first of two marked RCP files: the second is still converted and
#     compiled, and the check shows its text alone (and Ctrl+Z and fg before it: the whole job
#     stops and comes back, the converter in the foreground);
#   - the same with a slow compiler of the first of two marked SMF;
#   - the E, F and Enter hand-overs: the command the companion runs ends, and the companion
#     starts the system again.
# quon is typed into an interactive shell, as a person starts it (the shell runs it as a job of
# its own), and once more started directly as a terminal's program (no shell above it).
#
#   stop_key_during_tools_in_tmux.sh BIN_DIR
set -u
source "$(dirname "$0")/../support/tmux_session.sh"
source "$(dirname "$0")/quon_fixture.sh"
begin_quon_test "$1" csvmidi

songs="$work/My Songs"
home="$work/home"
mkdir -p "$songs" "$home"
song_csv 60 62 64 >"$songs/A.RCP"
song_csv 72 74 76 >"$songs/B.RCP"
song_csv 60 62 64 | csvmidi - "$songs/C.MID"
song_csv 72 74 76 | csvmidi - "$songs/D.MID"

# The tools: slow only for A.RCP and C.MID, so the Stop key can be pressed while they run.
cat >"$home/rcp2mid" <<'SH'
#!/bin/sh
echo "converting $1"
[ "$1" = A.RCP ] && sleep 30
exec csvmidi "$1" "${1%.*}.MID"
SH
cat >"$home/compile" <<SH
#!/bin/sh
echo "compiling \$1"
[ "\$1" = C.MID ] && sleep 30
exec '$bin/slgc' "\$@"
SH
# A handed-over command: it says what it is and waits to be stopped; one that ran to its end
# would write that down.
cat >"$home/slow" <<'SH'
#!/bin/sh
echo "running $1"
sleep 30
echo "$1 ran to its end" >>"$(dirname "$0")/ended"
SH
chmod +x "$home/rcp2mid" "$home/compile" "$home/slow"
printf '%s\r\n' "@quon" "[function] on" "[gmflag] on" "[temp] %QUON_WORK%/" \
  "[editor] $home/slow editor \$c" "[filer] $home/slow filer" "[return] $home/slow viewer \$c" \
  "@mid" "[function] on" "[shell] $home/compile \$c" \
  "@rcp" "[function] on" "[shell] $home/rcp2mid \$c" >"$home/quon.cfg"

# quon typed into an interactive shell in a new session (the session "shell").
start_in_shell() {
  tm new-session -d -s shell -x 80 -y 25 -c "$songs" \
    "env PS1='$ ' QUON_DRIVES='C=$songs' QUON_HOME='$home' bash --norc --noprofile -i"
  keep_pane shell
  wait_for "the shell's prompt" pane_shows shell '$'
  tm send-keys -t shell -l "'$bin/quon'"
  tm send-keys -t shell Enter
}
shell_has_terminal() { flag_is shell pane_current_command bash; }

# A pane whose program ended stays to be looked at. In the interactive shell, quon has ended when
# the shell has the terminal again; elsewhere when the pane has written its status.
keep_pane() { tm set-option -t "$1" remain-on-exit on >/dev/null; }
quon_runs() {
  if [ "$1" = shell ]; then
    flag_is shell pane_dead 0 && ! shell_has_terminal
  else
    flag_is "$1" pane_dead 0 && [ -z "$(status_of "$1")" ]
  fi
}
# For wait_for: the pane shows the text, or quon has ended (which `lives` then tells).
shows_or_ends() { pane_shows "$1" "$2" || ! quon_runs "$1"; }
lives() {
  quon_runs "$1" && return 0
  fail "quon has ended: $(capture "$1" | grep -v '^$' | tail -n 3 | tr '\n' ' ')"
  return 1
}

# Ctrl+Z while the tool runs stops quon's job as a whole, and the shell has the terminal; fg
# brings it back with the tool in the foreground again.
suspend_and_resume() {
  local name=$1
  tm send-keys -t "$name" C-z
  wait_for "the shell's report of the stopped job" pane_shows "$name" "Stopped" || return
  shell_has_terminal || fail "the shell does not have the terminal"
  tm send-keys -t "$name" fg Enter
  wait_for "the tool in the foreground again" tool_has_terminal "$name"
}
# The terminal's foreground is neither the shell's nor quon's, but the tool's.
tool_has_terminal() {
  local holder
  holder=$(flag "$1" pane_current_command)
  [ "$holder" != bash ] && [ "$holder" != quon ]
}

# Marks the two entries, runs, presses Ctrl+C while the slow tool works on the first (after Ctrl+Z
# and fg when `suspend` is given) and checks that the second went through to the check.
stop_first_tool() {
  local name=$1 first=$2 second=$3 shown=$4 text=$5 suspend=${6:-}
  run_marked "$name" "$first" "$second" || return
  wait_for "the slow tool" pane_shows "$name" "$shown" || return
  if [ -n "$suspend" ]; then suspend_and_resume "$name" || return; fi
  tm send-keys -t "$name" C-c
  wait_for "the check after the tools" shows_or_ends "$name" "処理を続けますか" || return
  lives "$name" || return
  pane_shows "$name" "check now : $text" || fail "$text was not checked: $(capture "$name")"
  [ "$(capture "$name" | grep -c 'check now')" = 1 ] ||
    fail "not only $text was checked: $(capture "$name")"
  pane_lacks "$name" "quit.  [y]es / [n]o" || fail "the quit question was shown"
  tm send-keys -t "$name" n
  wait_for "the file list again" pane_shows "$name" "files>"
}

# Presses a hand-over key, then Ctrl+C while the handed-over command runs; the system is started
# again on the file list.
stop_handover() {
  local name=$1 key=$2 command=$3
  tm send-keys -t "$name" "$key"
  wait_for "the $command command" pane_shows "$name" "running $command" || return
  tm send-keys -t "$name" C-c
  wait_for "the system again after the $command" shows_or_ends "$name" "files>" || return
  lives "$name"
}

quit_by_menu() {
  local name=$1
  tm send-keys -t "$name" Escape
  wait_for "the main menu" pane_shows "$name" "<menu>"
  tm send-keys -t "$name" Up Enter
  if [ "$name" = shell ]; then
    wait_for "the shell after quon" shell_has_terminal || return
    tm send-keys -t shell -l "echo \$? > '$work/shell.status'"
    tm send-keys -t shell Enter
  fi
  wait_for "the menu's quit to end quon" ended_with "$name" 0
}

# 1. The converter, then the compiler, then the hand-overs, in one session typed into a shell.
start_in_shell shell
if stop_first_tool shell "A       .RCP" "B       .RCP" "converting A.RCP" "B.SLG" suspend; then
  [ ! -e "$songs/A.MID" ] || fail "the stopped converter's SMF is there"
  stop_first_tool shell "C       .MID" "D       .MID" "compiling C.MID" "D.SLG" &&
    tm send-keys -t shell PageUp &&
    stop_handover shell e editor &&
    stop_handover shell f filer &&
    stop_handover shell Enter viewer &&
    quit_by_menu shell
fi
[ ! -e "$home/ended" ] || fail "a handed-over command did not get Ctrl+C: $(cat "$home/ended")"

# 2. The compiler again, quon started directly as the terminal's program.
rm -f "$songs"/*.SLG
start_quon direct
keep_pane direct
stop_first_tool direct "C       .MID" "D       .MID" "compiling C.MID" "D.SLG" && quit_by_menu direct

tmux_finish
