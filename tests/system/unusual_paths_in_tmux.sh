#!/usr/bin/env bash
# quon installed where people put programs and work where their files are, in a real terminal
# (tmux, 80 x 25), with the shipped quon.cfg: the programs in a directory whose path holds an
# accent, a blank and a name a shell would read (bin$(touch${IFS}PWNED);'(x), the songs in a
# directory Shift-JIS cannot spell, the temporary directory (where the merge's work directory
# goes) likewise. The home is outside the drives. The typical merge must give the merged SMF,
# Enter must show a song through quon-view, E must hand the song to the editor, and nothing may
# run that the names spell.
#
#   unusual_paths_in_tmux.sh BIN_DIR
set -u
source "$(dirname "$0")/../support/tmux_session.sh"
source "$(dirname "$0")/quon_fixture.sh"
begin_quon_test "$1" midicsv csvmidi

install="$work/josé/My Programs/bin\$(touch\${IFS}PWNED);'(x"
music="$work/music"
songs="$music/Canções ¥"
temporary="$work/tmp é 😀"
mkdir -p "$install" "$songs" "$temporary"
for program in quon quon-system slgc quon-view quon.cfg; do cp "$bin/$program" "$install/"; done
song_csv 60 62 64 | csvmidi - "$songs/A.MID"
song_csv 72 74 76 | csvmidi - "$songs/B.MID"
# The editor writes down what it was given.
cat >"$install/record" <<'SH'
#!/bin/sh
for a in "$@"; do echo "arg=$a"; done >>"$(dirname "$0")/recorded"
SH
chmod +x "$install/record"

tm new-session -d -s odd -x 80 -y 25 -c "$songs" -e "INSTALL=$install" -e "WORK=$work" \
  -e "TMPDIR=$temporary" -e "EDITOR=$install/record" \
  -e "QUON_DRIVES=C=$music" \
  'unset XDG_RUNTIME_DIR QUON_HOME; "$INSTALL/quon"; echo $? > "$WORK/odd.status"; sleep 600'

# 1. The list of the songs' directory by its alias, the tools found in their odd place.
if ! wait_for "the file list" pane_shows odd "<3 files>"; then
  capture odd | grep -v '^$'
  tmux_finish
fi
pane_shows odd "[path] C:\\CANES~1\\ " || fail "the path: $(row_of odd 1)"
for shown in "merger    sw : [  on ]" "compiler  sw : [  on ]"; do
  pane_shows odd "$shown" || fail "the switch panel lacks \"$shown\": $(capture odd | sed -n 3,5p)"
done

# 2. The merge: the pieces go to the work directory in the temporary directory.
start_merge odd "A       .MID" "B       .MID"
go_on odd
drop_text odd
notes=$(midicsv "$songs/SMFmerge.MID" 2>/dev/null |
  awk -F', *' '$3 == "Note_on_c" && $6 > 0 { print $5 }' | tr '\n' ' ')
[ "$notes" = "60 62 64 72 74 76 " ] || fail "the merged notes: $notes ($(ls "$songs"))"

# 3. Enter on A.MID: quon-view beside quon shows its picture; q gives the list again.
tm send-keys -t odd PageUp Down Enter
wait_for "the song's picture" pane_shows odd " A.MID  1 bar  0:02.0"
tm send-keys -t odd q
wait_for "the file list after the viewer" pane_shows odd "files>"

# 4. E on A.MID: the editor, named by EDITOR in its odd place, gets the song's name.
tm send-keys -t odd e
wait_for "the editor" file_exists "$install/recorded"
grep -qx "arg=A.MID" "$install/recorded" 2>/dev/null ||
  fail "the editor got: $(cat "$install/recorded")"
wait_for "the file list after the editor" pane_shows odd "files>"

quit_by_menu odd
found=$(find "$work" -name PWNED)
[ -z "$found" ] || fail "a directory's name ran as a command: $found"
[ -z "$(ls -A "$temporary")" ] || fail "the work directory was left: $(ls -A "$temporary")"

tmux_finish
