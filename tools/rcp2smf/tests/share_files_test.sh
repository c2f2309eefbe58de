#!/usr/bin/env bash
# rcp2smf's manual page passes groff and mandoc without a warning. (Its bash completion is run
# with the others' in tests/install/completion_test.sh.)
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

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
