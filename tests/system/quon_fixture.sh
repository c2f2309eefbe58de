# Shared by the whole-program tests: a directory of songs made with csvmidi (so nothing in it
# depends on slgc), a home with a test quon.cfg that names the real slgc, a converter for the RCP
# kind and an editor that writes down its arguments, and quon started in a tmux session as a
# person starts it. Source it after tests/support/tmux_session.sh, then call begin_quon_test.
#
# The programs are installed in the test's own directory, and the songs directory is drive C:
# itself, so nothing on screen depends on where the checkout or the test lies.

# Begins a whole-program test: exits 77 (skipped) without a terminfo entry for tmux or screen or
# without one of the COMMANDS, then sets up the tmux server and copies the built programs (from
# BUILT_DIR) into $work/bin; $bin names them from then on.
#   begin_quon_test BUILT_DIR [COMMAND...]
begin_quon_test() {
  local built term program missing=()
  built=$(realpath "$1")
  shift
  term=$(available_terms tmux-256color screen-256color screen | head -n 1)
  if [ -z "$term" ]; then
    echo "SKIP: no terminfo entry for tmux or screen"
    exit 77
  fi
  for program in "$@"; do
    command -v "$program" >/dev/null || missing+=("$program")
  done
  if [ ${#missing[@]} -eq 1 ]; then
    echo "SKIP: ${missing[0]} is needed (scripts/install-deps.sh installs it)"
    exit 77
  elif [ ${#missing[@]} -gt 1 ]; then
    local listed
    listed=$(printf ' and %s' "${missing[@]}")
    echo "SKIP: ${listed# and } are needed (scripts/install-deps.sh installs them)"
    exit 77
  fi
  tmux_setup "$term"
  # quon.cfg is looked for in the user's and the machine's configuration directories before the
  # default beside the programs: the runner's own, or one installed on the machine, is never seen.
  export XDG_CONFIG_HOME="$work/user-config" XDG_CONFIG_DIRS="$work/system-config"
  bin="$work/bin"
  mkdir -p "$bin"
  for program in quon quon-system slgc rcp2smf sng2smf mm2smf quon-view quon.cfg; do
    cp "$built/$program" "$bin/" || fail "$program is not built in $built"
  done
}

# A one-measure song (4/4 at 480 ticks) with three notes, as a midicsv text; the third note and
# the song end at END (the measure's end, 1920, unless given).
#   song_csv N1 N2 N3 [END]
song_csv() {
  local n1=$1 n2=$2 n3=$3 end=${4:-1920}
  cat <<CSV
0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, $end, End_track
2, 0, Start_track
2, 0, Note_on_c, 0, $n1, 100
2, 480, Note_off_c, 0, $n1, 0
2, 480, Note_on_c, 0, $n2, 100
2, 960, Note_off_c, 0, $n2, 0
2, 960, Note_on_c, 0, $n3, 100
2, $end, Note_off_c, 0, $n3, 0
2, $end, End_track
0, 0, End_of_file
CSV
}

# Makes $songs and $home. The songs: A.MID (notes 60 62 64) and B.RCP, a midicsv text of notes
# 72 74 76 that the test converter turns into B.MID.
make_fixture() {
  songs="$work/My Songs"
  home="$work/home"
  mkdir -p "$songs" "$home"
  song_csv 60 62 64 | csvmidi - "$songs/A.MID" || fail "csvmidi could not make A.MID"
  song_csv 72 74 76 >"$songs/B.RCP"
  cat >"$home/rcp2mid" <<'SH'
#!/bin/sh
# The RCP converter of the tests: its "RCP" files are midicsv texts.
exec csvmidi "$1" "${1%.*}.MID"
SH
  cat >"$home/record" <<'SH'
#!/bin/sh
# Writes down where it ran and what it was given, one argument a line.
{ echo "cwd=$PWD"; for a in "$@"; do echo "arg=$a"; done; } >>"$(dirname "$0")/recorded"
SH
  chmod +x "$home/rcp2mid" "$home/record"
  printf '%s\r\n' "@quon" "[function] on" "[gsflag] off" "[gmflag] on" "[cmflag] off" \
    "[temp] %QUON_WORK%/" "[editor] $home/record \$c" "[filer] $home/record \$c" \
    "@mid" "[function] on" "[shell] $bin/slgc \$c" \
    "@rcp" "[function] on" "[shell] $home/rcp2mid \$c" >"$home/quon.cfg"
}

# Starts quon in a new 80 x 25 session; the pane records the exit status in $work/<name>.status
# and stays open for capturing.
start_quon() {
  local name=$1
  rm -f "$work/$name.status"
  tm new-session -d -s "$name" -x 80 -y 25 -c "$songs" \
    "env QUON_DRIVES='C=$songs' QUON_HOME='$home' '$bin/quon'; echo \$? > '$work/$name.status'; sleep 600"
}
status_of() { cat "$work/$1.status" 2>/dev/null; }
ended_with() { [ "$(status_of "$1")" = "$2" ]; }

# The pane with its attributes (escape sequences), rows first..last.
screen_rows() { tm capture-pane -p -e -N -t "$1" | sed -n "$2,$3p"; }
# Row r of the pane as text.
row_of() { capture "$1" | sed -n "$2p"; }
# The window row (3-23) whose entry begins with the 8.3 name, 0 when none.
row_of_entry() {
  local r
  for r in $(seq 3 23); do
    case "$(row_of "$1" "$r")" in "│ $2"*) echo "$r"; return ;; esac
  done
  echo 0
}
# Marks, in this order, the entries with these 8.3 names (the listing order is the directory's).
mark_in_order() {
  local name=$1 entry target i
  shift
  for entry in "$@"; do
    target=$(row_of_entry "$name" "$entry")
    [ "$target" -gt 0 ] || { fail "no entry $entry on screen"; return 1; }
    # From the first line of a list of one page (Roll Down goes to the window's top), then down.
    tm send-keys -t "$name" PageUp
    for i in $(seq 4 "$target"); do tm send-keys -t "$name" Down; done
    tm send-keys -t "$name" Space
  done
}

# The notes that sound in an SMF, in time order: "tick note" per line.
notes_of() {
  midicsv "$1" | awk -F', *' '$3 == "Note_on_c" && $6 > 0 { print $2, $5 }' | sort -n -s -k1,1
}

# From the file list of session NAME: the main menu's run item.
choose_run() {
  tm send-keys -t "$1" Escape
  wait_for "the main menu" pane_shows "$1" "<menu>" || return
  tm send-keys -t "$1" Down Enter
}
# The same, up to the question to go on.
run_from_menu() {
  choose_run "$1"
  wait_for "the question to go on" pane_shows "$1" "処理を続けますか"
}
# On the file list of session NAME: marks the ENTRY names in this order and runs the merge, up to
# the question to go on.
#   start_merge NAME ENTRY...
start_merge() {
  local name=$1
  shift
  mark_in_order "$name" "$@"
  run_from_menu "$name"
}
# y to the question, up to the completion screen.
go_on() {
  tm send-keys -t "$1" y
  wait_for "the completion screen" pane_shows "$1" "作業完了"
}
# n for the merged text, back to the file list with the merged SMF.
drop_text() {
  tm send-keys -t "$1" n
  wait_for "the file list again" pane_shows "$1" "SMFMERGE.MID"
}
# The main menu's quit, and quon ends with status 0.
quit_by_menu() {
  tm send-keys -t "$1" Escape
  wait_for "the main menu" pane_shows "$1" "<menu>"
  tm send-keys -t "$1" Up Enter
  wait_for "the menu's quit to end quon" ended_with "$1" 0
}

# Fails unless the SMF FILE is there and its notes (notes_of) are EXPECTED; WHAT says what they
# should have been.
#   notes_are FILE EXPECTED WHAT
notes_are() {
  local got
  if ! file_exists "$1"; then
    fail "no $(basename "$1"): $(ls "$(dirname "$1")")"
    return
  fi
  got=$(notes_of "$1")
  [ "$got" = "$2" ] || fail "$3: $got"
}

# Fails unless FILE's cksum is still SUM.
unchanged() { [ "$(cksum <"$1")" = "$2" ] || fail "$(basename "$1") was changed"; }
# Fails for each of the NAMEs that stands in DIR.
gone_from() {
  local dir=$1 name
  shift
  for name in "$@"; do
    [ ! -e "$dir/$name" ] || fail "$name was left behind"
  done
}

# Waits for the file list of session NAME, marks the entries in this order and runs the main
# menu's item (the conversion and the merge).
#   run_marked NAME ENTRY...
run_marked() {
  local name=$1
  shift
  wait_for "the file list" pane_shows "$name" "files>" || return
  mark_in_order "$name" "$@" || return
  choose_run "$name"
}

# The notes that sound in an SMF, counted by midicsv.
notes_in() { midicsv "$1" | awk -F', *' '$3 == "Note_on_c" && $6 > 0' | wc -l; }
# The notes of a song: an SMF, or an RCP, SNG or MMC song as its converter converts it.
song_notes() {
  case $1 in
    *.RCP)
      "$bin/rcp2smf" -o "$work/converted.mid" "$1" && notes_in "$work/converted.mid"
      ;;
    *.SNG)
      "$bin/sng2smf" -o "$work/converted.mid" "$1" && notes_in "$work/converted.mid"
      ;;
    *.MMC)
      "$bin/mm2smf" -o "$work/converted.mid" "$1" && notes_in "$work/converted.mid"
      ;;
    *) notes_in "$1" ;;
  esac
}

# Marks in the file list of session NAME the songs of the rows given (the first row after ".."
# is 1) with Down and Space, as the README does, then Esc, Down and Enter run the menu's item, y
# goes on and n drops the merged text. Then DIRECTORY/SMFmerge.MID must hold the notes of the
# songs marked (an RCP, SNG or MMC song's as its converter makes them), told apart by their
# sizes as the list showed them, and the merged text must be gone.
#   merge_rows NAME DIRECTORY ROW...
merge_rows() {
  local name=$1 directory=$2 sizes="" size song total=0 merged row at=0
  shift 2
  for row in "$@"; do
    sizes+=" $(capture "$name" | sed -n "$((row + 3))p" | sed 's/^│ //' | cut -c13-21)"
    while [ "$at" -lt "$row" ]; do
      tm send-keys -t "$name" Down
      at=$((at + 1))
    done
    tm send-keys -t "$name" Space
    at=$((at + 1))  # Space moves on to the next row
  done
  run_from_menu "$name"
  go_on "$name"
  drop_text "$name"
  if ! file_exists "$directory/SMFmerge.MID"; then
    fail "no SMFmerge.MID beside the songs: $(ls "$directory")"
    return
  fi
  for size in $sizes; do
    for song in "$directory"/*.mid "$directory"/*.RCP "$directory"/*.SNG "$directory"/*.MMC; do
      [ "$(stat -c %s "$song" 2>/dev/null)" = "$size" ] && total=$((total + $(song_notes "$song")))
    done
  done
  merged=$(notes_in "$directory/SMFmerge.MID")
  [ "$total" -gt 0 ] && [ "$merged" = "$total" ] ||
    fail "the merged file has $merged notes, the two songs of sizes" $sizes "$total"
  [ ! -e "$directory/SMFmerge.SLG" ] || fail "the merged text was kept after n"
}

# The README's first keys: Down and Space twice mark the two songs after "..".
#   merge_first_two NAME DIRECTORY
merge_first_two() { merge_rows "$1" "$2" 1 2; }
