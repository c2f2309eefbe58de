#!/usr/bin/env bash
# A converter's manual page passes groff and mandoc without a warning. (Its bash completion is
# run with the others' in tests/install/completion_test.sh.)
#   man_page_test.sh PAGE
set -u
page=$1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

[ -f "$page" ] || fail "there is no manual page $page"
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
