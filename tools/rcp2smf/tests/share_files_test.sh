#!/usr/bin/env bash
# rcp2smf's files for installation: the manual page passes groff and mandoc without a warning,
# and the bash completion offers the options and, of the files, only the songs rcp2smf takes
# (and directories).
#   share_files_test.sh SOURCE_DIR
set -u
source_dir=$1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

page="$source_dir/share/man/rcp2smf.1"
if command -v groff >/dev/null; then
  out=$(groff -ww -man -z "$page" 2>&1)
  [ -z "$out" ] || fail "groff warns about the manual page: $out"
fi
if command -v mandoc >/dev/null; then
  out=$(mandoc -Tlint "$page" 2>&1)
  [ -z "$out" ] || fail "mandoc warns about the manual page: $out"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch A.RCP b.rcp C.G36 d.g18 E.Mcp "g h.R36" f.mid notes.txt rcp
mkdir sub
offered() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _rcp2smf
           printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" "|"' _ \
    "$source_dir/share/bash-completion/rcp2smf" "$@"
}
check() {
  local expected=$1
  shift
  local got
  got=$(offered "$@")
  [ "$got" = "$expected" ] || fail "completing '$*': '$got', not '$expected'"
}
check "A.RCP|C.G36|E.Mcp|b.rcp|d.g18|g h.R36|sub|" rcp2smf ""
check "A.RCP|" rcp2smf --keep-muted A
check "--keep-muted|" rcp2smf --k
check "--no-control-files|" rcp2smf --no
check "A.RCP|C.G36|E.Mcp|b.rcp|d.g18|f.mid|g h.R36|notes.txt|rcp|sub|" rcp2smf -o ""
check "f.mid|" rcp2smf A.RCP --output f

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
