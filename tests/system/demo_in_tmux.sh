#!/usr/bin/env bash
# The README's first command and its "Try it" keys: scripts/demo.sh starts quon on the bundled
# songs with the shipped quon.cfg; Down and Space twice (the first line is ".."), Esc, Down,
# Enter, y to go on and n for the text file give SMFmerge.MID with the notes of both songs,
# whichever two they are (the RCP song among them is converted by rcp2smf).
#
#   demo_in_tmux.sh BIN_DIR
set -u
source "$(dirname "$0")/../support/tmux_session.sh"
source "$(dirname "$0")/quon_fixture.sh"
source_dir=$(realpath "$(dirname "$0")/../..")
# The programs installed in $work/bin make $work a build that is already made, for demo.sh.
begin_quon_test "$1" midicsv
demo="$work/demo"
notes_in() { midicsv "$1" | awk -F', *' '$3 == "Note_on_c" && $6 > 0' | wc -l; }
# The notes of a song of the demo: an SMF, or the RCP song as rcp2smf converts it.
song_notes() {
  case $1 in
    *.RCP)
      "$bin/rcp2smf" -o "$work/converted.mid" "$1" && notes_in "$work/converted.mid"
      ;;
    *) notes_in "$1" ;;
  esac
}

tm new-session -d -s demo -x 80 -y 25 \
  "env QUON_BUILD_DIR='$work' QUON_DEMO_DIR='$demo' '$source_dir/scripts/demo.sh'; echo \$? > '$work/demo.status'; sleep 600"
wait_for "the demo's file list" pane_shows demo "<6 files>"
# The sizes of the two songs after "..", which the keys mark.
sizes=$(capture demo | sed -n 4,5p | sed 's/^│ //' | cut -c13-21)
tm send-keys -t demo Down Space Space Escape
wait_for "the main menu" pane_shows demo "<menu>"
tm send-keys -t demo Down Enter
wait_for "the question to go on" pane_shows demo "処理を続けますか"
go_on demo
drop_text demo
if file_exists "$demo/SMFmerge.MID"; then
  # The songs are told apart by their sizes, as the list showed them before the merge.
  total=0
  for size in $sizes; do
    for song in "$demo"/*.mid "$demo"/*.RCP; do
      [ "$(stat -c %s "$song")" = "$size" ] && total=$((total + $(song_notes "$song")))
    done
  done
  merged=$(notes_in "$demo/SMFmerge.MID")
  [ "$total" -gt 0 ] && [ "$merged" = "$total" ] ||
    fail "the merged file has $merged notes, the two songs of sizes" $sizes "$total"
else
  fail "no SMFmerge.MID in the demo directory: $(ls "$demo")"
fi
quit_by_menu demo
tmux_finish
