#!/usr/bin/env bash
# The shipped programs, run as a person runs them on the same faults: each says the same thing in
# the same words, "PROGRAM: NAME: WHAT", once, on standard error, whichever program it is.
#
#   same_words_test.sh BIN_DIR
set -u
bin=$(realpath "$1")
demo=$(cd "$(dirname "$0")/../../demo" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME="$work/home" LANG=C.UTF-8
unset XDG_CONFIG_HOME LC_ALL QUON_HOME QUON_DRIVES
mkdir -p "$HOME" folder
printf '%%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n@MTrk 1\r\n   1|1|000 @EOT\r\n@END\r\n' \
  >song.slg
"$bin/slgc" song.slg -o song.mid || { echo "FAIL: no song"; exit 1; }
cp "$demo/RONDO.RCP" song.rcp
ln song.mid hard.mid
ln song.rcp hard.rcp
failures=0

# What the command says on standard error must be exactly the lines given.
#   says "LINES" PROGRAM WORD...
says() {
  local expected=$1 program=$2
  shift 2
  "$bin/$program" "$@" </dev/null >/dev/null 2>"$work/err"
  if [ "$(cat "$work/err")" != "$expected" ]; then
    echo "FAIL: $program $*: said \"$(cat "$work/err")\", not \"$expected\""
    failures=$((failures + 1))
  fi
}

for program in slgc rcp2smf sng2smf mm2smf quon-merge; do
  says "$program: missing.mid: No such file or directory" "$program" missing.mid
  says "$program: folder: is a directory" "$program" folder
done
says "slgc: hard.mid: would replace the input itself" slgc -f song.mid -o hard.mid
says "rcp2smf: hard.rcp: would replace the input itself" rcp2smf song.rcp -o hard.rcp
says "quon-merge: hard.mid: would replace the input itself" quon-merge --replace song.mid -o hard.mid
# The setting is named once, by the one who read it.
QUON_DRIVES=X says \
  "quon: QUON_DRIVES: \"X\" is not a drive letter, \"=\" and an absolute host path (as in C=/)" quon
QUON_DRIVES="C=/;c=/tmp" says "quon: QUON_DRIVES: \"c=/tmp\" mounts drive C again" quon
# A compile that fails inside a merge is told once, with the file it is about.
head -c "$(($(wc -c <song.mid) - 2))" song.mid >cut.mid
says "quon-merge: cut.mid: no SLG text could be made of it: slgc: cut.mid: $("$bin/slgc" -o - cut.mid 2>&1 | sed 's/^slgc: cut.mid: //')" \
  quon-merge song.mid cut.mid -o out.mid
# slgc's help points to its manual page.
if ! "$bin/slgc" --help | grep -qxF "See slgc(1); the SLG text format is described in slg(5)."; then
  echo "FAIL: slgc --help does not point to its manual page: $("$bin/slgc" --help | tail -1)"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
