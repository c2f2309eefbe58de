#!/usr/bin/env bash
# The bash completions of share/bash-completion/, run as bash runs them on Tab: each program's
# options, and file names filtered to the kinds it takes (directories always, to go on into).
# quon-merge's are the kinds its own table holds, as the built program lists them; each
# converter's are the kinds the shipped quon.cfg gives it, as quon-merge hands them over.
#
#   completion_test.sh BIN_DIR CONVERTER...
set -u
bin=$(cd "$1" && pwd)
shift
converters=("$@")
export PATH="$bin:$PATH"
library=/usr/share/bash-completion/bash_completion
if [ ! -r "$library" ]; then
  echo "SKIP: bash-completion is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
completions=$(cd "$(dirname "$0")/../../share/bash-completion" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/songs" "$work/songs/old"
touch "$work/songs/"{a.mid,B.MID,c.slg,d.RCP,e.sng,f.mm2,notes.txt,g.wav,h.g36,I.R36,j.mcp,k.G18,K.MMC,l.seq}
failures=0

# What the completion of PROGRAM offers for the words typed, the last one being completed, in the
# directory $place (the songs unless set).
#   offered PROGRAM WORD...
offered() {
  local program=$1
  shift
  (
    cd "${place:-$work/songs}" || exit 1
    # shellcheck disable=SC1090
    source "$library"
    source "$completions/$program"
    COMP_WORDS=("$program" "$@")
    COMP_CWORD=$#
    COMP_LINE="$program $*"
    COMP_POINT=${#COMP_LINE}
    # compopt works only under a real Tab, and says so here.
    "$(complete -p "$program" | sed 's/.*-F \([^ ]*\) .*/\1/')" "$program" "${!#}" \
      "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' '
  )
}

check() {  # expected, program, words...
  local expected=$1 got
  shift
  got=$(offered "$@")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $* offered \"$got\", not \"$expected\""
    failures=$((failures + 1))
  fi
}

check "B.MID I.R36 K.MMC a.mid c.slg d.RCP e.sng f.mm2 h.g36 j.mcp k.G18 l.seq old " quon-merge ""
check "B.MID I.R36 K.MMC a.mid c.slg d.RCP e.sng f.mm2 h.g36 j.mcp k.G18 l.seq old " quon-merge a.mid -- ""
check "B.MID a.mid old " quon-merge -o ""
check "B.MID a.mid old " quon-merge --output=""
check "--keep-going --keep-text " quon-merge --k
check "--replace " quon-merge a.mid --re
check "--no-replace " quon-merge --no
check "--output= " quon-merge --out
check "" quon-merge a.mid -- --h  # a file name after "--"
check "bar exact last-note " quon-merge --end ""
check "last-note " quon-merge a.mid --end=l
check "clean none " quon-merge --seams ""
check "0 1 " quon-merge --format=""
check "" quon-merge --gap ""  # a number of bars
check "--markers " quon-merge --mar
check "--gap= " quon-merge --ga
check "--plan --plan=json " quon-merge --pl
check "B.MID a.mid c.slg old " slgc ""
check "B.MID I.R36 K.MMC a.mid c.slg d.RCP e.sng f.mm2 g.wav h.g36 j.mcp k.G18 l.seq notes.txt old " slgc -o ""
check "--force " slgc --f
check "--help " slgc --he
check "I.R36 d.RCP h.g36 j.mcp k.G18 old " rcp2smf ""
check "I.R36 d.RCP h.g36 j.mcp k.G18 old " rcp2smf --keep-muted ""
check "B.MID I.R36 K.MMC a.mid c.slg d.RCP e.sng f.mm2 g.wav h.g36 j.mcp k.G18 l.seq notes.txt old " rcp2smf -o ""
check "--keep-muted " rcp2smf --k
check "--no-control-files " rcp2smf --no
check "" rcp2smf -- --h  # a file name after "--"
check "--loops " rcp2smf --l
check "" rcp2smf --fade ""  # a number of bars
check "e.sng old " sng2smf ""
check "e.sng old " sng2smf --no-setup ""
check "B.MID I.R36 K.MMC a.mid c.slg d.RCP e.sng f.mm2 g.wav h.g36 j.mcp k.G18 l.seq notes.txt old " sng2smf -o ""
check "--no-lead-in --no-setup " sng2smf --no
check "--report " sng2smf --r
check "K.MMC f.mm2 l.seq old " mm2smf ""
check "K.MMC f.mm2 l.seq old " mm2smf --loops 3 ""
check "" mm2smf --fade ""  # a number of bars
check "bpm factor " mm2smf --fa-tempo ""
check "factor " mm2smf --fa-tempo=f
check "--fa-tempo= --fade " mm2smf --fa
check "B.MID I.R36 K.MMC a.mid c.slg d.RCP e.sng f.mm2 g.wav h.g36 j.mcp k.G18 l.seq notes.txt old " mm2smf -o ""
check "" mm2smf -- --h  # a file name after "--"
check "--encoding " slgc --e
check "shift-jis utf-8 " slgc --encoding ""
check "B.MID I.R36 K.MMC a.mid c.slg d.RCP e.sng f.mm2 g.wav h.g36 j.mcp k.G18 l.seq notes.txt old " quon-view ""
check "g.wav old " quon-view --render ""
check "--render " quon-view --r
check "" quon-view --bar ""
check "--encoding " quon-view --e
check "latin-1 " quon-view --encoding l
check "auto latin-1 shift-jis utf-8 " quon-view --encoding ""

# Every extension the program takes (its table of kinds, whatever rows it has) is offered, and
# nothing else.
mkdir "$work/kinds"
expected=""
for extension in $(quon-merge --extensions); do
  touch "$work/kinds/song.$extension"
  expected+="song.$extension "
done
touch "$work/kinds/song.txt"
expected=$(printf '%s\n' $expected | LC_ALL=C sort | tr '\n' ' ')
got=$(place="$work/kinds" offered quon-merge "")
if [ "$got" != "$expected" ]; then
  echo "FAIL: quon-merge offered \"$got\" of the kinds it takes, not \"$expected\""
  failures=$((failures + 1))
fi

# Which converter the shipped quon.cfg gives the files of each extension: quon-merge is run on an
# empty one from a copy of the build's programs in which every converter is a stand-in that notes
# its name, with no quon.cfg of the user's or the machine's in the way.
mkdir "$work/bin" "$work/no-config"
cp "$bin/quon-merge" "$bin/slgc" "$bin/quon.cfg" "$work/bin/"
for converter in "${converters[@]}"; do
  printf '#!/bin/sh\necho %s >>"%s"\nexit 1\n' "$converter" "$work/ran" >"$work/bin/$converter"
  chmod +x "$work/bin/$converter"
done
declare -A converted=()  # converter -> the files it is given, sorted as the completion offers them
unconverted=""
for extension in $(quon-merge --extensions); do
  rm -f "$work/ran"
  (cd "$work/kinds" && env -u QUON_HOME XDG_CONFIG_HOME="$work/no-config" \
    XDG_CONFIG_DIRS="$work/no-config" "$work/bin/quon-merge" --plan "song.$extension" \
    >/dev/null 2>&1)
  ran=$(cat "$work/ran" 2>/dev/null)
  case $ran in
    "") unconverted+="song.$extension " ;;
    *$'\n'*) echo "FAIL: song.$extension went to more than one converter: $ran"
      failures=$((failures + 1)) ;;
    *) converted[$ran]+="song.$extension " ;;
  esac
done
for converter in "${converters[@]}"; do
  expected=$(printf '%s\n' ${converted[$converter]:-} | LC_ALL=C sort | tr '\n' ' ')
  if [ -z "$expected" ]; then
    echo "FAIL: the shipped quon.cfg gives $converter no kind of quon-merge's"
    failures=$((failures + 1))
    continue
  fi
  got=$(place="$work/kinds" offered "$converter" "")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $converter offered \"$got\" of the kinds, not \"$expected\", the files it is given"
    failures=$((failures + 1))
  fi
done
for ran in "${!converted[@]}"; do
  [[ " ${converters[*]} " == *" $ran "* ]] && continue
  echo "FAIL: quon-merge gave ${converted[$ran]}to $ran, which is no converter of the build"
  failures=$((failures + 1))
done
# The rest (SMF, SLG texts) are slgc's; quon-view shows every file.
for program in slgc quon-view; do
  got=" $(place="$work/kinds" offered "$program" "")"
  for file in $unconverted; do
    [[ $got == *" $file "* ]] && continue
    echo "FAIL: $program did not offer $file"
    failures=$((failures + 1))
  done
done
[[ " $(place="$work/kinds" offered quon-view "") " == *" song.rcp "* ]] || {
  echo "FAIL: quon-view did not offer a converted song"
  failures=$((failures + 1))
}

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
