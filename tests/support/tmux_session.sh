# Shared by the tests that drive a program in a real terminal: a private tmux server, polling
# helpers and a failure count. Source it, then call tmux_setup.
#
# Exits 77 (skipped) when tmux or a fitting terminfo entry is missing.

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi

export LANG=C.UTF-8
# The screens show their original texts unless a test asks for another language.
unset LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE QUON_LANG
failures=0

# The terminal types with a terminfo entry here, of those named.
available_terms() {
  local candidate
  for candidate in "$@"; do
    if infocmp "$candidate" >/dev/null 2>&1; then echo "$candidate"; fi
  done
}

# Makes the work directory and the server's configuration; with a terminal type, the panes get it
# as their TERM (otherwise each test sets TERM itself).
tmux_setup() {
  # A name that fits 8.3 as it is: an alias would be numbered among the directories that the
  # tests running beside this one make in /tmp, and could shift under a running quon.
  work=$(mktemp -d /tmp/QTXXXXXX)
  socket=$work/tmux.socket
  {
    echo "set -g status off"
    echo "set -g history-limit 0"
    if [ -n "${1:-}" ]; then echo "set -g default-terminal $1"; fi
  } >"$work/tmux.conf"
  trap tmux_cleanup EXIT
}

tm() { tmux -u -S "$socket" -f "$work/tmux.conf" "$@"; }
tmux_cleanup() {
  tmux -S "$socket" kill-server >/dev/null 2>&1
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Polls until the command succeeds, for up to 20 seconds (sanitizer builds on two cores are slow).
wait_for() {
  local what=$1
  shift
  local tries=400
  while [ $tries -gt 0 ]; do
    if "$@"; then return 0; fi
    sleep 0.05
    tries=$((tries - 1))
  done
  fail "timed out waiting for $what"
  return 1
}

capture() { tm capture-pane -p -N -t "$1"; }
pane_shows() { capture "$1" | grep -qF -- "$2"; }
pane_lacks() { ! capture "$1" | grep -qF -- "$2"; }
# A line of plain output that may have wrapped onto several rows.
pane_shows_line() { tm capture-pane -p -J -N -t "$1" | grep -qF -- "$2"; }
flag() { tm display -p -t "$1" "#{$2}"; }
flag_is() { [ "$(flag "$1" "$2")" = "$3" ]; }
file_exists() { [ -s "$1" ]; }

# Ends the test: a summary line and the status CTest reads.
tmux_finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "${1:-all checks passed}"
  exit 0
}
