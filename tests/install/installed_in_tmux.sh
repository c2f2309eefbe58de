#!/usr/bin/env bash
# quon as a user has it after `cmake --install`: the build installed into a prefix of the test's
# own and run from there with a fresh HOME (no quon.cfg of the user's, nor of the machine's) and
# nothing of the build tree on PATH. quon, in a real terminal (tmux, 80 x 25), lists the
# installed demo songs copied to a directory in that home, marks two and merges them with the
# installed default quon.cfg and slgc; quon --init-config copies the default; quon-merge and
# slgc work, also after the installed tree was moved; every installed man page opens with
# man -l; the completions lie where bash-completion looks.
#
#   installed_in_tmux.sh BUILD_DIR
set -u
source "$(dirname "$0")/../support/tmux_session.sh"
source "$(dirname "$0")/../system/quon_fixture.sh"
build=$(realpath "$1")
for program in midicsv man cmake; do
  if ! command -v "$program" >/dev/null; then
    echo "SKIP: $program is needed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
term=$(available_terms tmux-256color screen-256color screen | head -n 1)
if [ -z "$term" ]; then
  echo "SKIP: no terminfo entry for tmux or screen"
  exit 77
fi
tmux_setup "$term"

prefix="$work/prefix"
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  fail "cmake --install failed"
  tmux_finish
fi
home="$work/home"
songs="$home/songs"
mkdir -p "$songs" "$work/no-xdg"
cp "$prefix/share/quon/demo/"*.mid "$songs/" || fail "no demo songs in $prefix/share/quon/demo"

# The user's environment, as a login would give it, and nothing more.
as_user() {
  env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 TERM="$term" USER=user \
    XDG_CONFIG_DIRS="$work/no-xdg" "$@"
}

for place in bin/quon bin/quon-merge bin/slgc bin/quon-view libexec/quon/quon-system \
  share/quon/quon.cfg share/bash-completion/completions/quon-merge \
  share/bash-completion/completions/slgc share/man/man1/quon.1.gz share/man/man5/quon.cfg.5.gz \
  share/doc/quon/copyright share/locale/en/LC_MESSAGES/quon.mo; do
  [ -e "$prefix/$place" ] || fail "$place is not installed"
done

# 1. quon in the songs' directory: unset, QUON_DRIVES gives the home drive D:.
{
  echo '#!/bin/sh'
  printf 'env -i HOME="%s" PATH=/usr/bin:/bin LANG=C.UTF-8 TERM="%s" XDG_CONFIG_DIRS="%s" "%s"\n' \
    "$home" "$term" "$work/no-xdg" "$prefix/bin/quon"
  printf 'echo $? > "%s"\nsleep 600\n' "$work/quon.status"
} >"$work/start-quon"
chmod +x "$work/start-quon"
tm new-session -d -s quon -x 80 -y 25 -c "$songs" "$work/start-quon"
if wait_for "the file list of the demo songs" pane_shows quon "<5 files>"; then
  row=$(capture quon | head -n 1)
  [[ $row == "[path] D:\\SONGS\\ "* ]] || fail "the songs are not on the home's drive: $row"
fi
merge_first_two quon "$songs"
tm send-keys -t quon Escape
wait_for "the main menu" pane_shows quon "<menu>"
tm send-keys -t quon Up Enter
quon_ended() { [ "$(cat "$work/quon.status" 2>/dev/null)" = 0 ]; }
wait_for "the menu's quit to end quon" quon_ended

# 2. quon --init-config: the default copied to the user's directory, once.
as_user "$prefix/bin/quon" --init-config >"$work/init.out" 2>&1 ||
  fail "quon --init-config failed: $(cat "$work/init.out")"
cmp -s "$prefix/share/quon/quon.cfg" "$home/.config/quon/quon.cfg" ||
  fail "quon --init-config did not copy the default"
if as_user "$prefix/bin/quon" --init-config >"$work/init.out" 2>&1; then
  fail "a second quon --init-config did not refuse"
fi
grep -qF "$home/.config/quon/quon.cfg exists" "$work/init.out" ||
  fail "the refusal does not name the file: $(cat "$work/init.out")"

# 3. quon-merge with the copy (it names the tools through %QUON_BIN%), and slgc; then again
# from the installed tree moved elsewhere.
first=$(ls "$songs"/*.mid | head -n 1)
second=$(ls "$songs"/*.mid | sed -n 2p)
expected=$(($(notes_in "$first") + $(notes_in "$second")))
for installed in "$prefix" "$work/moved"; do
  [ "$installed" = "$prefix" ] || mv "$prefix" "$installed"
  rm -f "$work/merged.mid"
  if (cd "$songs" && as_user "$installed/bin/quon-merge" -o "$work/merged.mid" "$first" \
    "$second") >"$work/merge.out" 2>&1; then
    [ "$(notes_in "$work/merged.mid")" = "$expected" ] ||
      fail "quon-merge from $installed: the merged file lacks notes"
  else
    fail "quon-merge from $installed failed: $(cat "$work/merge.out")"
  fi
  text=$(as_user "$installed/bin/slgc" -o - "$first" 2>&1)
  [ "${text:0:9}" = "%MIDIFILE" ] || fail "slgc from $installed wrote no SLG text: ${text:0:200}"
done

# 4. Every installed manual page opens without a warning.
for page in "$work/moved"/share/man/man*/*; do
  out=$(as_user MANWIDTH=80 man -l "$page" 2>"$work/man.err")
  [[ $out == *NAME* ]] || fail "man -l $(basename "$page") shows no NAME section"
  [ ! -s "$work/man.err" ] || fail "man -l $(basename "$page"): $(cat "$work/man.err")"
done

tmux_finish
