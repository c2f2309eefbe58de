#!/usr/bin/env bash
# quon-view as a person meets it, in a real terminal (tmux):
#   - Enter on a song in quon's file list opens its picture (the track's Shift-JIS name shown in
#     the terminal's UTF-8); the keys scroll it; t shows its SLG text and q comes back;
#   - p plays from the bar under the cursor through the player of QUON_PLAYER (here a script
#     that keeps what it is given), Space stops it, and leaving ends a player still playing;
#   - a larger terminal is used whole, a smaller one is told what is needed;
#   - q returns to quon, whose file list is exactly as it was;
#   - a text file on its own: Shift-JIS shown as the terminal's UTF-8, line ends hidden;
#   - a player that is a wrapper script, it and its child ignoring SIGTERM, ends with quon-view
#     when quon-view is hung up;
#   - SIGUSR1, SIGPIPE and a real-time signal end it and its player, the terminal given back;
#   - what is no plain file is refused with a message, at once;
#   - an RCP song is shown as the picture of what rcp2smf makes of it, nothing written beside it;
#   - names in Latin-1 and UTF-8 show as what they are, beside the Shift-JIS ones.
#
#   view_in_tmux.sh BIN_DIR
set -u
source "$(dirname "$0")/../support/tmux_session.sh"
source "$(dirname "$0")/quon_fixture.sh"
begin_quon_test "$1" csvmidi midicsv iconv
make_fixture

# Enter on a file runs quon-view, as in the shipped quon.cfg.
{
  head -n 1 "$home/quon.cfg"
  printf '[return] %s/quon-view $c\r\n' "$bin"
  tail -n +2 "$home/quon.cfg"
} >"$home/quon.cfg.new" && mv "$home/quon.cfg.new" "$home/quon.cfg"

# The player: it keeps the song it was given and its process number, then plays (sleeps) until it
# is ended. The panes get QUON_PLAYER from the tmux server, which starts with this environment.
cat >"$home/player" <<'SH'
#!/bin/sh
for song; do :; done
cat "$song" >"$(dirname "$0")/played.mid"
echo $$ >"$(dirname "$0")/player.pid"
exec sleep 60
SH
chmod +x "$home/player"
export QUON_PLAYER="$home/player"

# A song of 64 bars of 4/4 at 480 ticks: its second track, named ピアノ in Shift-JIS, plays one
# note on each bar, the key rising with the bar.
{
  echo "0, 0, Header, 1, 2, 480"
  echo "1, 0, Start_track"
  echo "1, 0, Tempo, 500000"
  echo "1, 0, Time_signature, 4, 2, 24, 8"
  echo "1, 122880, End_track"
  echo "2, 0, Start_track"
  echo '2, 0, Title_t, "ピアノ"'
  for bar in $(seq 0 63); do
    echo "2, $((bar * 1920)), Note_on_c, 0, $((40 + bar)), 100"
    echo "2, $((bar * 1920 + 960)), Note_off_c, 0, $((40 + bar)), 0"
  done
  echo "2, 122880, End_track"
  echo "0, 0, End_of_file"
} | iconv -f UTF-8 -t CP932 | csvmidi - "$songs/LONG.MID" || fail "csvmidi could not make LONG.MID"

player_gone() {
  local pid
  pid=$(cat "$home/player.pid" 2>/dev/null) || return 1
  ! kill -0 "$pid" 2>/dev/null || grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null
}
rows_1_to_23() { screen_rows "$1" 1 23; }
same_list() { [ "$(rows_1_to_23 "$1")" = "$2" ]; }
row_is() { [ "$(row_of "$1" "$2" | sed 's/ *$//')" = "$3" ]; }

# 1. From the file list, Enter on LONG.MID.
start_quon view
wait_for "the file list" pane_shows view "LONG    .MID"
target=$(row_of_entry view "LONG    .MID")
tm send-keys -t view PageUp
for i in $(seq 4 "$target"); do tm send-keys -t view Down; done
wait_for "the cursor on LONG.MID" eval 'screen_rows view "$target" "$target" | grep -q "7m"'
sleep 0.3
list_before=$(rows_1_to_23 view)
last_row_before=$(row_of view 25)
tm send-keys -t view Enter
if wait_for "the picture" pane_shows view " LONG.MID  64 bars  2:08.0"; then
  pane_shows view " 2 ch1  ピアノ" || fail "the lane's name is not shown: $(row_of view 5)"
  row_of view 2 | grep -q '^ bar                1   5   9   13' || fail "the ruler: $(row_of view 2)"
  pane_shows view " bar 1  0:00.0  4/4 ♪ 120    2 ch1  ピアノ: 1 note E2" ||
    fail "the cursor's line: $(row_of view 24)"
fi

# 2. The keys scroll: Page Down turns a page (60 bars), Left goes back one, Home to the start.
tm send-keys -t view PageDown
wait_for "a page on" pane_shows view " bar 61  2:00.0"
pane_shows view "ピアノ: 1 note E7" || fail "the notes under the cursor: $(row_of view 24)"
tm send-keys -t view Left
wait_for "a bar back" pane_shows view " bar 60  1:58.0"
tm send-keys -t view +
wait_for "two cells a bar" pane_shows view " 60|1|000  1:58.0"
tm send-keys -t view - Home
wait_for "the start" pane_shows view " bar 1  0:00.0"

# 3. The SLG text, and back.
tm send-keys -t view t
if wait_for "the SLG text" pane_shows view " SLG text of LONG.MID  Shift-JIS  lines 1-23 of"; then
  pane_shows view '   1|1|000 @NAME "ピアノ"' || fail "the text's name: $(capture view | sed -n 14,18p)"
  row_is view 2 "%MIDIFILE" || fail "the first line, its line end hidden: $(row_of view 2 | cat -A)"
fi
tm send-keys -t view q
wait_for "the picture again" pane_shows view " bar 1  0:00.0"

# 4. Playing from bar 9: the player gets the song from there on; Space stops it.
for i in $(seq 1 8); do tm send-keys -t view Right; done
wait_for "bar 9" pane_shows view " bar 9  0:16.0"
tm send-keys -t view p
if wait_for "the player's song" file_exists "$home/player.pid"; then
  wait_for "the line that tells" pane_shows view "playing from bar 9 with player; Space stops"
  first=$(midicsv "$home/played.mid" | awk -F', *' '$3 == "Note_on_c" { print $2, $5; exit }')
  [ "$first" = "0 48" ] || fail "the song played did not begin with bar 9's note at its start: $first"
  played=$(notes_in "$home/played.mid")
  [ "$played" = 56 ] || fail "the song from bar 9 has $played notes, not 56"
  tm send-keys -t view Space
  wait_for "the player to end" player_gone
  wait_for "the line that says so" pane_shows view " stopped"
fi
rm -f "$home/player.pid"
tm send-keys -t view p
wait_for "the player again" file_exists "$home/player.pid"

# 5. A larger terminal is used whole; a smaller one is told what is needed.
tm resize-window -t view -x 100 -y 30
wait_for "the picture over 100 columns" eval '[ "$(row_of view 2 | grep -o "57  61")" = "57  61" ]'
row_of view 30 | grep -q "playing from bar 9" || fail "the last row is not row 30: $(row_of view 30)"
tm resize-window -t view -x 70 -y 20
wait_for "the size message" pane_shows view "quon-view needs a terminal of at least 80 x 25; this one is 70 x 20"
tm resize-window -t view -x 80 -y 25
wait_for "the picture at 80 x 25" pane_shows view " LONG.MID  64 bars"

# 6. q leaves quon-view, ending the player, and quon's file list is as it was.
tm send-keys -t view q
wait_for "the player to end with quon-view" player_gone
if ! wait_for "the file list as it was" same_list view "$list_before"; then
  diff <(echo "$list_before") <(rows_1_to_23 view) | head -n 10
fi
[ "$(row_of view 25)" = "$last_row_before" ] || fail "the function keys changed: $(row_of view 25)"

# 7. A Shift-JIS text file on its own, with DOS line ends and an end-of-file mark.
printf '日本語のテキスト\r\nsecond\tline\r\n\032' | iconv -f UTF-8 -t CP932 >"$songs/NOTES.TXT"
rm -f "$work/text.status"
tm new-session -d -s text -x 80 -y 25 -c "$songs" \
  "'$bin/quon-view' NOTES.TXT; echo \$? > '$work/text.status'; sleep 600"
if wait_for "the text" pane_shows text " NOTES.TXT  Shift-JIS  lines 1-2 of 2"; then
  row_is text 2 "日本語のテキスト" || fail "the first line: $(row_of text 2 | cat -A)"
  row_is text 3 "second  line" || fail "the second line: $(row_of text 3 | cat -A)"
  row_is text 4 "" || fail "the end-of-file mark shows: $(row_of text 4 | cat -A)"
fi
tm send-keys -t text q
wait_for "quon-view to end" ended_with text 0

# 8. A stubborn player: a wrapper script whose child plays, both ignoring SIGTERM. quon-view is
#    hung up while it plays; neither may play on.
cat >"$home/stubborn" <<'SH'
#!/bin/sh
trap '' TERM
sh -c 'trap "" TERM; echo $$ >"$0"; exec sleep 60' "$(dirname "$0")/child.pid" &
wait
SH
chmod +x "$home/stubborn"
rm -f "$home/child.pid"
tm new-session -d -s hup -x 80 -y 25 -c "$songs" \
  "exec env QUON_PLAYER='$home/stubborn' '$bin/quon-view' LONG.MID"
viewer_pid=$(flag hup pane_pid)
wait_for "the picture" pane_shows hup " LONG.MID  64 bars"
tm send-keys -t hup p
if wait_for "the player's child" file_exists "$home/child.pid"; then
  child=$(cat "$home/child.pid")
  kill -HUP "$viewer_pid"
  child_gone() { ! kill -0 "$child" 2>/dev/null || grep -q '^State:.*Z' "/proc/$child/status" 2>/dev/null; }
  wait_for "the player's child to end with quon-view" child_gone
  child_gone || kill -KILL "$child" 2>/dev/null
fi

# 9. The other signals that end a program (SIGUSR1, SIGPIPE, a real-time one) end quon-view as
#    SIGHUP does: the player ends with it and the terminal is given back in its normal state.
for sig in USR1 PIPE RTMIN; do
  rm -f "$home/player.pid" "$work/$sig.status" "$work/$sig.stty"
  tm new-session -d -s "$sig" -x 80 -y 25 -c "$songs" \
    "'$bin/quon-view' LONG.MID; echo \$? > '$work/$sig.status'; stty -a > '$work/$sig.stty'; sleep 600"
  wait_for "the picture ($sig)" pane_shows "$sig" " LONG.MID  64 bars" || continue
  tm send-keys -t "$sig" p
  wait_for "the player ($sig)" file_exists "$home/player.pid" || continue
  viewer_pid=$(awk '/^PPid:/ { print $2 }' "/proc/$(cat "$home/player.pid")/status")
  kill -s "$sig" "$viewer_pid"
  wait_for "the player to end with quon-view ($sig)" player_gone
  wait_for "the end of quon-view ($sig)" file_exists "$work/$sig.stty" || continue
  [ "$(status_of "$sig")" = "$((128 + $(kill -l "$sig")))" ] ||
    fail "$sig: quon-view ended with status $(status_of "$sig")"
  for mode in icanon echo icrnl isig; do
    grep -qw -- "-$mode" "$work/$sig.stty" && fail "$sig: the terminal mode $mode was not given back"
  done
  flag_is "$sig" alternate_on 0 || fail "$sig: the terminal is still on the alternate screen"
  flag_is "$sig" cursor_flag 1 || fail "$sig: the cursor stays hidden"
done

# 10. What is no plain file is told, not read.
rm -f "$work/zero.status"
tm new-session -d -s zero -x 80 -y 25 -c "$songs" \
  "'$bin/quon-view' /dev/zero; echo \$? > '$work/zero.status'; sleep 600"
wait_for "the refusal" pane_shows zero "/dev/zero: is not a plain file"
tm send-keys -t zero q
wait_for "quon-view to end" ended_with zero 0

# 11. An RCP song: the picture of its conversion, made in memory.
"$(realpath "$1")/rcp2smf_songgen" notes "$songs/TUNE.RCP" 60 64 67 || fail "TUNE.RCP could not be made"
listing_before=$(ls "$songs")
tm new-session -d -s rcp -x 80 -y 25 -c "$songs" "'$bin/quon-view' TUNE.RCP; sleep 600"
if wait_for "the RCP song's picture" pane_shows rcp " TUNE.RCP (rcp2smf)  1 bar  0:01.5"; then
  pane_shows rcp " 2 ch1  " || fail "the lane of its notes: $(row_of rcp 5)"
  pane_shows rcp " 1|1|000  0:00.0  3/4 ♪ 120" || fail "the cursor's line: $(row_of rcp 24)"
fi
[ "$(ls "$songs")" = "$listing_before" ] || fail "files were written beside the song: $(ls "$songs")"
tm send-keys -t rcp q

# 12. Names of three codings in one song: a Latin-1 title, a Latin-1 track and a UTF-8 one.
{
  echo "0, 0, Header, 1, 3, 480"
  printf '1, 0, Start_track\n1, 0, Title_t, "Ma ch\350re"\n1, 0, Tempo, 500000\n1, 1920, End_track\n'
  printf '2, 0, Start_track\n2, 0, Title_t, "Sp\345r 1"\n2, 0, Note_on_c, 0, 60, 100\n'
  printf '2, 480, Note_off_c, 0, 60, 0\n2, 1920, End_track\n'
  printf '3, 0, Start_track\n3, 0, Title_t, "Caf\303\251"\n3, 0, Note_on_c, 1, 64, 100\n'
  printf '3, 480, Note_off_c, 1, 64, 0\n3, 1920, End_track\n0, 0, End_of_file\n'
} | csvmidi - "$songs/NAMES.MID" || fail "csvmidi could not make NAMES.MID"
tm new-session -d -s names -x 80 -y 25 -c "$songs" "'$bin/quon-view' NAMES.MID; sleep 600"
if wait_for "the names' song" pane_shows names " NAMES.MID  \"Ma chère\"  1 bar"; then
  pane_shows names " 2 ch1  Spår 1" || fail "the Latin-1 name: $(row_of names 5)"
  pane_shows names " 3 ch2  Café" || fail "the UTF-8 name: $(row_of names 6)"
fi
tm send-keys -t names q

tmux_finish
