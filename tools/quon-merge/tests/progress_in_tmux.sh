#!/usr/bin/env bash
# What quon-merge says while it runs, as a person sees it in a terminal (tmux, 80 x 25): one line
# kept in place that counts the files ("[2/4] compiling b.mid"), cut to the terminal's width, and
# at the end one line that says what was written, by the name it was given. Not on a terminal it
# says nothing but what goes wrong, unless -v; -q says nothing on a terminal either.
#
#   progress_in_tmux.sh BIN_DIR
set -u
source "$(dirname "$0")/../../../tests/support/tmux_session.sh"
bin=$(realpath "$1")
tmux_setup xterm-256color
songs="$work/songs"
home="$work/home"
mkdir -p "$songs" "$home"
printf '%%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n@MTrk 1\r\n   1|1|000 @BEAT 4/4\r\n   1|1|000 @TEMPO 120\r\n   2|1|000 @EOT\r\n@END\r\n' \
  >"$work/song.slg"
long="a song whose name is far longer than the terminal is wide, so that its line must be cut short.mid"
for name in a.mid b.mid c.mid "$long"; do
  "$bin/slgc" "$work/song.slg" -o "$songs/$name" || fail "no song $name"
done
# An SMF with bytes after its last track, of which slgc warns.
{ cat "$songs/a.mid"; printf 'trailing'; } >"$songs/warned.mid"
# A compiler that takes its time with the second and the fourth file (it is given them by the
# run's own names), so that the line can be seen while it waits for them.
cat >"$home/compile" <<SH
#!/bin/sh
case "\$1" in
  F002.MID) sleep 1.5 ;;
  F004.MID) sleep 3 ;;
esac
exec '$bin/slgc' "\$@"
SH
chmod +x "$home/compile"
printf '%s\r\n' "@quon" "[function] on" "[temp] %QUON_WORK%/" \
  "@mid" "[function] on" "[shell] $home/compile \$c" >"$home/quon.cfg"

tm new-session -d -s run -x 80 -y 25 -c "$songs" \
  "env PS1='$ ' QUON_HOME='$home' bash --norc --noprofile -i"
wait_for "the shell's prompt" pane_shows run '$'
tm send-keys -t run "'$bin/quon-merge' a.mid b.mid c.mid '$long' -o medley.mid" Enter

# While it runs: one line, in place, with the count; the long name cut to the width.
wait_for "the count of the second file" pane_shows run "[2/4] compiling b.mid"
wait_for "the count of the long name" pane_shows run "[4/4] compiling a song whose name"
row=$(capture run | grep -F "[4/4] compiling")
[ "${#row}" -le 79 ] || fail "the line in place is ${#row} columns wide: \"$row\""
[ "$(capture run | grep -c "compiling")" = 1 ] || fail "more than one line of progress: $(capture run)"

# The shell's prompt is back on the last row that holds anything.
prompt_back() { tm capture-pane -p -J -t run | grep -v "^$" | tail -1 | grep -qx "\$ *"; }
# Clears the screen and waits until only the prompt is left, so that what is waited for next is
# shown by the next run, not left over from the one before.
only_prompt() { [ "$(tm capture-pane -p -J -t run | grep -vc "^$")" = 1 ] && prompt_back; }
clear_screen() {
  tm send-keys -t run "clear" Enter
  wait_for "the cleared screen" only_prompt
}

wait_for "the line of what was written" pane_shows run "quon-merge: wrote medley.mid: 4 songs, 4 bars, "
wait_for "the prompt after the run" prompt_back
expected="$ '$bin/quon-merge' a.mid b.mid c.mid '$long' -o medley.mid"
shown=$(tm capture-pane -p -J -t run | grep -v '^$')
lines=$(printf '%s\n' "$shown" | wc -l)
# The command, the line of what was written, the prompt: nothing else is left on the screen.
[ "$lines" = 3 ] || fail "the run left more than its line: $shown"
printf '%s\n' "$shown" | head -1 | grep -qF -- "$expected" || fail "the command is not on the first row: $shown"
printf '%s\n' "$shown" | sed -n 2p | grep -qE '^quon-merge: wrote medley\.mid: 4 songs, 4 bars, [0-9.]+ s$' ||
  fail "no single line of what was written: $shown"
[ -s "$songs/medley.mid" ] || fail "no medley.mid"

# What is said while the line is in place stands on lines of its own, and the line goes on below.
tm send-keys -t run "clear; '$bin/quon-merge' --keep-going a.mid missing.mid b.mid warned.mid -o kept.mid" Enter
wait_for "the end of the run that leaves a file out" pane_shows run "quon-merge: wrote kept.mid"
wait_for "the prompt after the run" prompt_back
shown=$(tm capture-pane -p -J -t run | grep -v '^$')
# The screen was cleared before the command ran.
expected=$(printf '%s\n' "quon-merge: left out: missing.mid: No such file or directory" \
  "slgc: warned.mid: warning: ignored 8 bytes after the last track")
[ "$(printf '%s\n' "$shown" | head -2)" = "$expected" ] || fail "the lines said are not whole: $shown"
printf '%s\n' "$shown" | sed -n 3p |
  grep -qE '^quon-merge: wrote kept\.mid: 3 songs \(1 left out\), 3 bars, [0-9.]+ s$' ||
  fail "no line of what was written after them: $shown"

# Stopped by a signal while the line is in place: the line is ended, so that what comes next
# starts a row of its own (here a script's next line: sh, unlike an interactive bash, does not end
# the line itself), and what was shown stays readable above it.
stopped_by() {
  local signal=$1 status=$2 shell script merge
  clear_screen
  tm send-keys -t run "sh -c \"'$bin/quon-merge' a.mid b.mid c.mid '$long' -o stopped.mid; echo after \\\$?\"" Enter
  wait_for "the line in place before SIG$signal" pane_shows run "[4/4] compiling a song whose name"
  shell=$(tm display -p -t run "#{pane_pid}")
  script=$(pgrep -P "$shell" -x sh)
  merge=$(pgrep -P "$script" -x quon-merge)
  kill -"$signal" "$merge"
  wait_for "the script's next line after SIG$signal" pane_shows run "after $status"
  shown=$(tm capture-pane -p -J -t run | grep -v '^$')
  printf '%s\n' "$shown" | grep -q '^\[4/4\] compiling a song whose name' ||
    fail "the line in place went on SIG$signal: $shown"
  printf '%s\n' "$shown" | grep -qx "after $status" ||
    fail "the next line is not on a row of its own after SIG$signal: $shown"
  [ ! -e "$songs/stopped.mid" ] || fail "SIG$signal left stopped.mid"
}
stopped_by INT 130
stopped_by TERM 143
# Ctrl+C at the shell: the prompt comes back on a row of its own.
clear_screen
tm send-keys -t run "'$bin/quon-merge' a.mid b.mid c.mid '$long' -o stopped.mid" Enter
wait_for "the line in place before Ctrl+C" pane_shows run "[4/4] compiling a song whose name"
tm send-keys -t run C-c
wait_for "the prompt after Ctrl+C" prompt_back
tm capture-pane -p -J -t run | grep -q 'compiling.*\$' && fail "the prompt is on the line: $(capture run)"

# -q: nothing at all on a terminal.
tm send-keys -t run "clear; '$bin/quon-merge' -q a.mid b.mid -o quiet.mid; echo status \$?" Enter
wait_for "the quiet run's end" pane_shows run "status 0"
pane_lacks run "quon-merge" || fail "-q said something: $(capture run)"
pane_lacks run "compiling" || fail "-q left a line of progress: $(capture run)"

# Not on a terminal: nothing, or with -v a line per step and what was written.
cd "$songs" || exit 1
QUON_HOME="$home" "$bin/quon-merge" a.mid b.mid -o plain.mid 2>"$work/err" || fail "plain run failed"
[ ! -s "$work/err" ] || fail "said off a terminal: $(cat "$work/err")"
QUON_HOME="$home" "$bin/quon-merge" -v a.mid b.mid -o verbose.mid 2>"$work/err" || fail "-v run failed"
grep -qxF "quon-merge: compiling b.mid: $home/compile b.mid" "$work/err" ||
  fail "-v gave no line for compiling b.mid: $(cat "$work/err")"
grep -qxF "quon-merge: merging into verbose.mid: $home/compile the merged text" "$work/err" ||
  fail "-v does not name the merged file: $(cat "$work/err")"
grep -qE '^quon-merge: wrote verbose\.mid: 2 songs, 2 bars, [0-9.]+ s$' "$work/err" ||
  fail "-v does not say what was written: $(cat "$work/err")"
grep -q "SMFmerge" "$work/err" && fail "-v names the run's own file: $(cat "$work/err")"

tmux_finish
