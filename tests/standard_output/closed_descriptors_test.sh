#!/usr/bin/env bash
# Every shipped program started with descriptors closed, as `prog >&-` starts it: the first file
# it opens must not take the place of standard output or standard error. Writing to "-" with
# standard output closed is refused before anything is done, and what a program says while
# standard error is closed goes nowhere, never into the file it writes.
#
#   closed_descriptors_test.sh BIN_DIR
set -u
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
demo=$(cd "$here/../../demo" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME="$work/home" LANG=C.UTF-8
unset XDG_CONFIG_HOME LC_ALL QUON_HOME
mkdir -p "$HOME" songs
printf '%%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n@MTrk 1\r\n   1|1|000 @EOT\r\n@END\r\n' \
  >songs/song.slg
"$bin/slgc" songs/song.slg -o songs/one.mid || { echo "FAIL: no song"; exit 1; }
# An SMF with bytes after its last track, of which slgc warns.
{ cat songs/one.mid; printf 'trailing'; } >songs/warned.mid
source "$here/converters.sh"
for row in "${converters[@]}"; do cp "$demo/${row#* }" songs/ || { echo "FAIL: no ${row#* }"; exit 1; }; done
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The program's words with standard output closed: status 1, the reason, and nothing made.
#   refused PROGRAM WORD...
refused() {
  local program=$1 status
  shift
  rm -rf out && cp -r songs out
  (cd out && "$bin/$program" "$@" >&- 2>"$work/err")
  status=$?
  if [ "$status" != 1 ] || ! grep -qxF "$program: standard output: is closed" "$work/err"; then
    fail "$program $* >&-: status $status, \"$(cat "$work/err")\""
  fi
  if ! diff -r songs out >/dev/null; then
    fail "$program $* >&- changed its directory: $(diff -r songs out | head -3)"
  fi
}

refused slgc -o - one.mid
refused slgc -o /dev/stdout one.mid
for row in "${converters[@]}"; do
  read -r converter song <<<"$row"
  refused "$converter" -o - "$song"
  refused "$converter" -o /dev/stdout "$song"
done
refused quon-merge one.mid one.mid -o -
refused quon-view --render - one.mid

# With standard output and standard error closed the text slgc writes is the same, its warning
# lost rather than written into it.
"$bin/slgc" songs/warned.mid -o expected.slg 2>/dev/null || fail "slgc warned.mid failed"
"$bin/slgc" songs/warned.mid -o closed.slg >&- 2>&-
cmp -s expected.slg closed.slg || fail "slgc >&- 2>&- wrote another text: $(cmp expected.slg closed.slg)"
# And quon-merge's SMF, with standard input closed too.
"$bin/quon-merge" songs/one.mid songs/warned.mid -o expected.mid 2>/dev/null ||
  fail "quon-merge failed"
"$bin/quon-merge" songs/one.mid songs/warned.mid -o closed.mid <&- >&- 2>&-
cmp -s expected.mid closed.mid || fail "quon-merge <&- >&- 2>&- wrote another SMF"
# And each converter's, with its report asked for.
for row in "${converters[@]}"; do
  read -r converter song <<<"$row"
  "$bin/$converter" -v "songs/$song" -o expected.mid 2>/dev/null || fail "$converter $song failed"
  "$bin/$converter" -v "songs/$song" -o closed.mid <&- >&- 2>&-
  cmp -s expected.mid closed.mid || fail "$converter <&- >&- 2>&- wrote another SMF"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
