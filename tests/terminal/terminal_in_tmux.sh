#!/usr/bin/env bash
# The screen front end in a real terminal. tmux runs terminal_probe in a pane of 80 x 25; the pane
# is captured and checked cell by cell, keys are sent and their key strings read back from the
# probe's log, the pane is made too small and large again, a child process runs in between, and
# every way the program can end must leave the terminal in its normal state.
#
#   terminal_in_tmux.sh PROBE SCREEN_CHECK
#
# Exits 77 (skipped) when tmux is missing.
set -u

source "$(dirname "$0")/../support/tmux_session.sh"

probe=$(realpath "$1")
screen_check=$(realpath "$2")

# The terminal types to run under: tmux's own, and screen's, whose terminfo names no modified
# keys and no cursor style (the probe must still read Shift+Left and the rest).
mapfile -t terms < <(available_terms tmux-256color screen-256color)
if [ ${#terms[@]} -eq 0 ]; then
  echo "SKIP: no terminfo entry for tmux-256color or screen-256color (ncurses-term has them)"
  exit 77
fi
tmux_setup

# Starts the probe in a new session of its own, under the terminal type given (the first one by
# default) and the locale setting given (LANG=C.UTF-8 by default), after the shell command given
# (none by default); the pane's shell records how it ended and the terminal modes it left, then
# waits so that the pane can still be looked at.
start_probe() {
  local name=$1 term=${2:-${terms[0]}} locale=${3:-LANG=C.UTF-8} before=${4:-:}
  mkdir -p "$work/$name"
  cat >"$work/$name/run.sh" <<EOF
cd "$work/$name"
$before
env -u LANG -u LC_ALL -u LC_CTYPE $locale TERM=$term "$probe" keys.log pid
echo \$? > status
stty -a > stty 2>&1
exec sleep 600
EOF
  tm new-session -d -s "$name" -x 80 -y 25 "sh $work/$name/run.sh"
  wait_for "the probe's grid in $name" pane_shows "$name" "quon terminal probe"
}

# The log's last line, after the number of lines has reached n.
log_lines() { [ -f "$1" ] && [ "$(wc -l <"$1")" -ge "$2" ]; }

# The grid as the probe draws it: every character in its column (after ● and Σ, drawn one column
# wide, a blank keeps the columns), the frame's codes, colours and effects of a few cells, a
# hidden cell and a hidden double-byte character, codes without a character.
cat >"$work/grid.expect" <<'EOF'
1 3 |quon terminal probe|
1 3 |quon| fg=yellow bg=black -reverse -underline -blink
1 17 |probe| fg=yellow
2 1 |╭──────| fg=cyan bg=black
2 75 |─────╮| fg=cyan
3 1 |│ ● Σ 漢字ｱｲEND |
3 3 |●| fg=white bg=black
3 80 |│| fg=cyan
4 3 |red| fg=red bg=black -reverse
4 8 |green| fg=green
4 15 |REV| fg=yellow reverse
4 19 |UL| fg=white underline -reverse
4 22 |BL| fg=magenta blink -reverse
4 28 |   | fg=cyan reverse
4 31 | | -reverse
5 1 |│ a b   c |
6 1 |│ │ └ ├ x |
7 1 |│ � 〓y |
8 1 |├───| fg=cyan
8 78 |──┤| fg=cyan
9 1 |│ Keys go to the log. q quits. |
11 1 |╰───| fg=cyan
11 78 |──╯| fg=cyan
24 1 |last key:|
25 79 | Z| 
25 80 |Z| fg=green
EOF

check_grid() {
  local name=$1 what=$2
  tm capture-pane -p -e -N -t "$name" >"$work/$name/capture"
  if ! "$screen_check" "$work/$name/capture" "$work/grid.expect"; then
    fail "$what: the grid is not shown as drawn"
  fi
}

# --- the grid, keys, display switch, resizing and a child process ------------------------------
check_main() {
  local main=$1 term=$2 key line entry log expected
  start_probe "$main" "$term" || { fail "the probe did not start under $term"; return; }
  check_grid "$main" "$term at 80 x 25"
  if ! flag_is "$main" alternate_on 1; then fail "the probe does not use the alternate screen"; fi

  # Each key and the log line it must give; "-" for a key that types nothing (the next key's line
  # then follows directly). F1 gives its definition "F1!". At the end: Shift+Enter as terminals with
  # the "CSI u" key protocol send it, a sequence that no key has (it must type nothing, not Esc and
  # letters), Shift+F5 without a definition.
  keys=(
    "Up|00 48" "Down|00 50" "Left|00 4b" "Right|00 4d"
    "F1|46 31 21" "F2|-" "C-c|00 46"
    "PPage|00 49" "NPage|00 51" "Home|00 47" "End|00 4f" "IC|00 52" "DC|00 53"
    "BSpace|08" "Tab|09" "Enter|0d" "Escape|1b" "x|78"
    "-l あ|82 a0" "-l 漢|8a bf" "-l ｱ|b1" "-l €|-" "-l ①|87 40"
    "S-Left|00 4b shift" "S-Right|00 4d shift" "Left|00 4b" "C-Up|00 48" "S-Up|00 48 shift"
    "-H 1b 5b 31 33 3b 32 75|0d shift" "-H 1b 5b 39 39 3b 32 7e|-" "S-F5|-"
  )
  log=$work/$main/keys.log
  expected=()
  for entry in "${keys[@]}"; do
    key=${entry%%|*}
    line=${entry#*|}
    # shellcheck disable=SC2086
    tm send-keys -t "$main" $key
    if [ "$line" != "-" ]; then
      expected+=("$line")
      wait_for "the key string of $key" log_lines "$log" "${#expected[@]}" || break
    fi
  done
  tm send-keys -t "$main" '!'
  expected+=("21")
  wait_for "the last key" log_lines "$log" "${#expected[@]}"
  printf '%s\n' "${expected[@]}" >"$work/$main/keys.expect"
  if ! diff -u "$work/$main/keys.expect" "$log"; then fail "keys do not arrive as their key strings"; fi
  wait_for "the last key on the screen" pane_shows "$main" "last key: 21"
  # The cursor stands where the grid's cursor is: after the text just written on row 24.
  if ! [ "$(flag "$main" cursor_x),$(flag "$main" cursor_y)" = "12,23" ]; then
    fail "the cursor is at $(flag "$main" cursor_x),$(flag "$main" cursor_y), not 12,23 (0-based)"
  fi

  # The cursor hides and shows; its shape goes to the terminal as a cursor style (tmux keeps no
  # record of the shape, so the bytes that the probe writes are looked at).
  tm pipe-pane -t "$main" -O "cat > $work/$main/output"
  tm send-keys -t "$main" h
  wait_for "the cursor hidden" flag_is "$main" cursor_flag 0
  tm send-keys -t "$main" h
  wait_for "the cursor shown" flag_is "$main" cursor_flag 1
  if infocmp -x "$term" | grep -q 'Ss='; then
    tm send-keys -t "$main" b
    wait_for "a block cursor" grep -q $'\e\[1 q' "$work/$main/output"
    tm send-keys -t "$main" b
    wait_for "an underline cursor" grep -q $'\e\[3 q' "$work/$main/output"
  fi
  tm pipe-pane -t "$main"

  # The text display off blanks everything without losing the grid.
  tm send-keys -t "$main" d
  wait_for "a blank screen" pane_lacks "$main" "quon terminal probe"
  if [ -n "$(capture "$main" | tr -d ' \n')" ]; then fail "the display off still shows something"; fi
  tm send-keys -t "$main" d
  wait_for "the grid after the display on" pane_shows "$main" "quon terminal probe"
  check_grid "$main" "after the display came back"

  # Too small a terminal shows why; large enough again, the grid comes back whole.
  tm resize-window -t "$main" -x 70 -y 20
  wait_for "the size message" pane_shows "$main" \
    "quon needs a terminal of at least 80 x 25; this one is 70 x 20"
  tm resize-window -t "$main" -x 40 -y 10
  wait_for "the short size message" pane_shows "$main" "quon needs 80 x 25; this is 40 x 10"
  tm resize-window -t "$main" -x 80 -y 25
  wait_for "the grid after the resize" pane_shows "$main" "quon terminal probe"
  check_grid "$main" "after the resize"

  # A child process gets the terminal in its normal mode (main screen, echo), then the grid is back
  # and keys (the cursor keys too) still come.
  tm send-keys -t "$main" z
  wait_for "the child's prompt" pane_shows "$main" "child: type a line"
  if ! flag_is "$main" alternate_on 0; then fail "the child runs on the alternate screen"; fi
  tm send-keys -t "$main" -l hello
  wait_for "the child's typing echoed" pane_shows "$main" "hello"
  tm send-keys -t "$main" Enter
  wait_for "the grid after the child" pane_shows "$main" "quon terminal probe"
  check_grid "$main" "after the child process"
  tm send-keys -t "$main" Up
  wait_for "a key after the child" pane_shows "$main" "last key: 00 48"
  # The next child starts on a cleared screen: nothing of the one before is left above it.
  tm send-keys -t "$main" z
  wait_for "the second child's prompt" pane_shows "$main" "child: type a line"
  pane_lacks "$main" "child read: hello" || fail "the first child's output stays above the second"
  tm send-keys -t "$main" Enter
  wait_for "the grid after the second child" pane_shows "$main" "quon terminal probe"
}

for term in "${terms[@]}"; do check_main "main-$term" "$term"; done

# --- a terminal without colours or a second screen ----------------------------------------------
# vt100: the effects alone, in the terminal's default colours; its terminfo names none of the
# keys that tmux sends, so the common sequences must do.
if infocmp vt100 >/dev/null 2>&1; then
  cat >"$work/mono.expect" <<'EOF'
3 1 |│ ● Σ 漢字ｱｲEND |
4 3 |red| fg=default bg=default -reverse
4 15 |REV| fg=default bg=default reverse bold
4 19 |UL| underline -reverse -bold
4 22 |BL| blink -reverse
5 1 |│ a b   c |
25 80 |Z| fg=default
EOF
  if start_probe mono vt100; then
    tm capture-pane -p -e -N -t mono >"$work/mono/capture"
    if ! "$screen_check" "$work/mono/capture" "$work/mono.expect"; then
      fail "vt100: the grid is not shown as drawn"
    fi
    for key in Home S-Left F1 PPage; do tm send-keys -t mono "$key"; done
    tm send-keys -t mono q
    wait_for "the end of the probe (vt100)" file_exists "$work/mono/stty"
    printf '00 47\n00 4b shift\n46 31 21\n00 49\n71\n' >"$work/mono/keys.expect"
    if ! diff -u "$work/mono/keys.expect" "$work/mono/keys.log"; then
      fail "vt100: keys do not arrive as their key strings"
    fi
    if [ "$(cat "$work/mono/status")" != 0 ]; then fail "vt100: the probe failed"; fi
    if ! grep -qw -- "icanon" "$work/mono/stty" || grep -qw -- "-icanon" "$work/mono/stty"; then
      fail "vt100: the terminal mode icanon was not given back"
    fi
  fi
fi

# --- NO_COLOR on a terminal with colours ---------------------------------------------------------
# No colour at all: reverse, underline and blink as drawn, the yellow highlight bold.
cat >"$work/nocolour.expect" <<'EOF'
1 3 |quon| fg=default bg=default bold
2 1 |╭──────| fg=default bg=default -bold
3 1 |│ ● Σ 漢字ｱｲEND |
4 3 |red| fg=default bg=default -reverse -bold
4 8 |green| fg=default
4 15 |REV| fg=default bg=default reverse bold
4 19 |UL| fg=default underline -reverse -bold
4 22 |BL| fg=default blink -reverse
4 28 |   | fg=default reverse
25 80 |Z| fg=default
EOF
if start_probe nocolour "${terms[0]}" "LANG=C.UTF-8 NO_COLOR=1"; then
  tm capture-pane -p -e -N -t nocolour >"$work/nocolour/capture"
  if ! "$screen_check" "$work/nocolour/capture" "$work/nocolour.expect"; then
    fail "NO_COLOR: the grid is not shown without colours"
  fi
  tm send-keys -t nocolour q
  wait_for "the end of the probe (NO_COLOR)" file_exists "$work/nocolour/stty"
fi

# --- every ending gives the terminal back --------------------------------------------------------
# name, how it ends (a key to send or a signal), the exit status wanted ("crash": any failure, as
# a sanitizer build reports a crash and ends in its own way).
endings=(
  "quit|key q|0"
  "quit_no_locale|key q|0"
  "term|signal TERM|143"
  "hangup|signal HUP|129"
  "pipe|signal PIPE|141"
  "user1|signal USR1|138"
  "user2|signal USR2|140"
  "alarm|signal ALRM|142"
  "file_size|signal XFSZ|153"
  "realtime|signal RTMIN|162"
  "sent_segv|signal SEGV|crash"
  "bad_write|key c|crash"
  "abort|key a|crash"
)
for entry in "${endings[@]}"; do
  IFS='|' read -r name how want <<<"$entry"
  case $name in
    # No locale named at all: the characters are still UTF-8.
    quit_no_locale) start_probe "$name" "" "LC_MESSAGES=C" || continue ;;
    *) start_probe "$name" || continue ;;
  esac
  check_grid "$name" "$name"
  tm send-keys -t "$name" h
  wait_for "the cursor hidden ($name)" flag_is "$name" cursor_flag 0
  case $how in
    key*) tm send-keys -t "$name" "${how#key }" ;;
    signal*) kill -s "${how#signal }" "$(cat "$work/$name/pid")" ;;
  esac
  wait_for "the end of the probe ($name)" file_exists "$work/$name/stty" || continue
  status=$(cat "$work/$name/status")
  if [ "$want" = crash ]; then
    if [ "$status" = 0 ]; then fail "$name: ended with status 0"; fi
  elif [ "$status" != "$want" ]; then
    fail "$name: exit status $status, not $want"
  fi
  modes=$(cat "$work/$name/stty")
  for mode in icanon echo icrnl isig; do
    if ! grep -qw -- "$mode" <<<"$modes" || grep -qw -- "-$mode" <<<"$modes"; then
      fail "$name: the terminal mode $mode was not given back"
    fi
  done
  if ! flag_is "$name" alternate_on 0; then fail "$name: still on the alternate screen"; fi
  if ! flag_is "$name" cursor_flag 1; then fail "$name: the cursor stays hidden"; fi
  if ! flag_is "$name" keypad_cursor_flag 0; then fail "$name: the cursor keys stay in keypad mode"; fi
done

# A signal ignored from the start (SIGPIPE under a parent that ignores it) stays ignored: the
# probe goes on and still answers its keys.
if start_probe pipe_ignored "" "" "trap '' PIPE"; then
  kill -s PIPE "$(cat "$work/pipe_ignored/pid")"
  tm send-keys -t pipe_ignored x
  wait_for "a key after the ignored SIGPIPE" pane_shows pipe_ignored "last key: 78"
  tm send-keys -t pipe_ignored q
  wait_for "the end of the probe (pipe_ignored)" file_exists "$work/pipe_ignored/stty"
  [ "$(cat "$work/pipe_ignored/status")" = 0 ] || fail "an ignored SIGPIPE ended the probe"
fi

tmux_finish "terminal checks passed (${terms[*]})"
