# Shared by the tests that drive a program in a real terminal: a private tmux server with a fixed
# terminal type, polling helpers and a failure count. Source it, then call tmux_setup.
#
# Exits 77 (skipped) when tmux or a fitting terminfo entry is missing.

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi

export LANG=C.UTF-8
unset LC_ALL LC_CTYPE
failures=0

tmux_setup() {
  work=$(mktemp -d /tmp/quon-tmux.XXXXXX)
  socket=$work/tmux.socket
  term=
  for candidate in tmux-256color screen-256color screen; do
    if infocmp "$candidate" >/dev/null 2>&1; then
      term=$candidate
      break
    fi
  done
  if [ -z "$term" ]; then
    echo "SKIP: no terminfo entry for tmux or screen"
    exit 77
  fi
  cat >"$work/tmux.conf" <<CONF
set -g status off
set -g default-terminal $term
set -g history-limit 0
CONF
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

# -J joins the rows that a long line wrapped onto.
capture() { tm capture-pane -p -J -N -t "$1"; }
pane_shows() { capture "$1" | grep -qF -- "$2"; }
pane_lacks() { ! capture "$1" | grep -qF -- "$2"; }
file_exists() { [ -s "$1" ]; }

# Ends the test: a summary line and the status CTest reads.
tmux_finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}
