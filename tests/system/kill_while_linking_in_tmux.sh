#!/usr/bin/env bash
# A session ended while the merge links its tracks, in a real terminal (tmux, 80 x 25): SIGTERM
# and SIGHUP to quon-system and to the companion. Two long SLG texts are merged beside a
# SMFmerge.SLG from before; the moment the new arrange form is being written (its temporary lies
# beside the songs), quon-system is held with SIGSTOP, so that the signal comes in the middle of
# the linking whatever the machine's speed. Then the old text must be whole, and after the signal
# the temporary must be gone, the old text still as it was, and quon ended by the signal with the
# terminal given back.
#
#   kill_while_linking_in_tmux.sh BIN_DIR
set -u
source "$(dirname "$0")/../support/tmux_session.sh"
source "$(dirname "$0")/quon_fixture.sh"
begin_quon_test "$1" csvmidi
make_fixture

# Two texts of 400,000 notes each (15 MB): long enough to link that the moment is seen.
long_text() {
  awk 'BEGIN {
    printf "%%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n"
    printf "@MTrk 1\r\n   1|1|000 @BEAT 4/4\r\n   1|1|000 @TEMPO 120\r\n@END\r\n\r\n@MTrk 2\r\n"
    for (i = 0; i < 400000; i++) {
      printf "   %d|%d|%03d 01:NOTE C4 100   0|120\r\n", int(i / 8) + 1, int(i % 8 / 2) + 1, i % 2 * 240
    }
    printf "@END\r\n"
  }'
}
long_text >"$songs/LONG1.SLG"
cp "$songs/LONG1.SLG" "$songs/LONG2.SLG"
old_text=$'the merge from before\r'
quon_ended() { [ -n "$(status_of "$1")" ]; }
unfinished() { compgen -G "$songs/.SMFmerge.SLG.*" >/dev/null; }

# The process ids of the session's companion and of the system it started.
companion_of() { pgrep -P "$(flag "$1" pane_pid)" -x quon; }
system_of() { pgrep -P "$(companion_of "$1")" -x quon-system; }

# Holds the system with SIGSTOP as soon as the temporary of the arrange form is there; false
# when the merge went past linking first (it is let go again then).
hold_while_linking() {
  local system=$1 until=$((SECONDS + 60))
  while [ $SECONDS -lt $until ] && [ ! -e "$songs/SMFmerge.MID" ]; do
    if unfinished; then
      kill -STOP "$system"
      unfinished && return 0
      kill -CONT "$system"
      return 1
    fi
  done
  return 1
}

# Merges the long texts in session NAME and ends it by SIGNAL sent to WHOM (system or
# companion) while the system links.
end_while_linking() {
  local name=$1 signal=$2 whom=$3 system target attempt
  for attempt in 1 2 3; do
    printf '%s\n' "$old_text" >"$songs/SMFmerge.SLG"
    rm -f "$songs/SMFmerge.MID"
    start_quon "$name"
    run_marked "$name" "LONG1   .SLG" "LONG2   .SLG" || return
    wait_for "the question to go on" pane_shows "$name" "処理を続けますか" || return
    system=$(system_of "$name")
    [ -n "$system" ] || { fail "$name: no quon-system"; return; }
    tm send-keys -t "$name" y
    if hold_while_linking "$system"; then break; fi
    # Linking was over before it could be caught: this session ends normally, another is tried.
    echo "$name: attempt $attempt did not catch the linking"
    wait_for "the completion screen" pane_shows "$name" "作業完了" && tm send-keys -t "$name" n
    wait_for "the file list" pane_shows "$name" "files>"
    tm send-keys -t "$name" Escape Up Enter
    wait_for "quon to end" ended_with "$name" 0
    tm kill-session -t "$name"
    [ "$attempt" = 3 ] && { fail "$name: the linking was never caught"; return; }
  done
  [ "$(cat "$songs/SMFmerge.SLG")" = "$old_text" ] ||
    fail "$name: the old text changed while linking: $(head -c 80 "$songs/SMFmerge.SLG")"
  if [ "$whom" = system ]; then target=$system; else target=$(companion_of "$name"); fi
  kill -s "$signal" "$target"
  kill -CONT "$system"
  wait_for "quon to end" quon_ended "$name" || return
  # The companion passes a signal on to the system (as SIGTERM) and ends by the one it got.
  local expected=$((128 + $(kill -l "$signal")))
  ended_with "$name" "$expected" || fail "$name: quon ended with $(status_of "$name"), not $expected"
  ! unfinished || fail "$name: the temporary is left: $(ls -a "$songs")"
  [ "$(cat "$songs/SMFmerge.SLG")" = "$old_text" ] ||
    fail "$name: the old text did not stay: $(head -c 80 "$songs/SMFmerge.SLG")"
  [ ! -e "$songs/SMFmerge.MID" ] || fail "$name: a merged SMF was written"
  pane_lacks "$name" "SMF連結" || fail "$name: the terminal was not given back: $(capture "$name")"
}

end_while_linking system-term TERM system
end_while_linking system-hup HUP system
end_while_linking companion-term TERM companion
end_while_linking companion-hup HUP companion

tmux_finish
