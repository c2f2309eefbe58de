#!/usr/bin/env bash
# Every shipped program, run as a person runs it with its standard output on a device that takes
# nothing (/dev/full): what it prints there (a help, a version, a plan, a converted file, the
# companion's report of --init-config) is lost, so it must end with status 1 and say why. The
# same command with its output on /dev/null ends with 0, so the failure is the output's alone.
#
#   full_standard_output_test.sh BIN_DIR
set -u
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
demo=$(cd "$here/../../demo" && pwd)
[ -w /dev/full ] || { echo "SKIP: no /dev/full"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME="$work/home" LANG=C.UTF-8
unset XDG_CONFIG_HOME LC_ALL QUON_HOME
mkdir -p "$HOME"
printf '%%MIDIFILE\r\n@MThd\r\n@FORMAT 1\r\n@TIMEBASE 480\r\n@END\r\n@MTrk 1\r\n   1|1|000 @EOT\r\n@END\r\n' \
  >song.slg
"$bin/slgc" song.slg -o one.mid && cp one.mid two.mid || { echo "FAIL: no songs"; exit 1; }
source "$here/converters.sh"
for row in "${converters[@]}"; do cp "$demo/${row#* }" . || { echo "FAIL: no ${row#* }"; exit 1; }; done

failures=0
# The command (words after the program) and the program; its standard output goes to the device.
check() {
  local program=$1 status message
  shift
  "$bin/$program" "$@" >/dev/null 2>"$work/err" ||
    { echo "FAIL: $program $*: fails with /dev/null: $(cat "$work/err")"; failures=$((failures + 1)); }
  rm -rf "$HOME/.config"
  "$bin/$program" "$@" >/dev/full 2>"$work/err"
  status=$?
  message=$(cat "$work/err")
  rm -rf "$HOME/.config"
  if [ "$status" != 1 ] || ! grep -qF "No space left on device" "$work/err"; then
    echo "FAIL: $program $* >/dev/full: status $status, \"$message\""
    failures=$((failures + 1))
  fi
}

for program in quon-merge slgc quon-view quon "${converters[@]%% *}"; do
  check "$program" --help
  check "$program" --version
done
check quon-merge --plan one.mid two.mid
check quon-merge one.mid two.mid -o - --replace
check slgc -o - one.mid
for row in "${converters[@]}"; do
  read -r converter song <<<"$row"
  check "$converter" -o - "$song"
done
check quon --init-config

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
