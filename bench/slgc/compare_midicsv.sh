#!/usr/bin/env bash
# Compiles a large SMF both ways with slgc and with Debian's midicsv and csvmidi, in the same run,
# and prints sizes, times, peak memory and the ratios.
#   bench/slgc/compare_midicsv.sh [BUILD_DIR]      (default: build-bench-slgc, a Release build)
# Environment: TRACKS (16) and EVENTS (500000 per track) size the file; BENCH_DIR is where the
# files go (default: a fresh directory under /dev/shm when it exists, else under /tmp).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench-slgc}
tracks=${TRACKS:-16}
events=${EVENTS:-500000}

for tool in midicsv csvmidi /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
quietly() {  # runs a build step, showing its output only when it fails
  local out
  if ! out=$("$@" 2>&1); then
    echo "$out" >&2
    exit 1
  fi
}
if [ ! -f "$build/CMakeCache.txt" ]; then
  quietly cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
quietly cmake --build "$build" --target slgc slgc_smfgen
slgc=$build/bin/slgc
smfgen=$build/bin/slgc_smfgen

base=${BENCH_DIR:-$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")}
work=$(mktemp -d "$base/slgc-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# measure NAME COMMAND...: runs it once, records wall seconds, CPU seconds and peak RSS (KiB).
declare -A wall cpu rss
measure() {
  local name=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null
  read -r w u s m <"$work/time"
  wall[$name]=$w
  cpu[$name]=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')
  rss[$name]=$m
}
size_mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f MB", b / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

"$smfgen" large "$tracks" "$events" "$work/big.mid"
"$smfgen" large 1 "$events" "$work/one.mid"
echo "SMF: $((tracks + 1)) tracks of $events events: $(size_mb "$work/big.mid")"

measure slgc_text "$slgc" "$work/big.mid" -o "$work/big.slg"
measure midicsv midicsv "$work/big.mid" "$work/big.csv"
measure slgc_smf "$slgc" "$work/big.slg" -o "$work/back.mid"
measure csvmidi csvmidi "$work/big.csv" "$work/back-csv.mid"
measure one_text "$slgc" "$work/one.mid" -o "$work/one.slg"
measure one_smf "$slgc" "$work/one.slg" -o "$work/one-back.mid"
echo "SLG text: $(size_mb "$work/big.slg"), CSV: $(size_mb "$work/big.csv")"

printf '\n%-26s %9s %9s %12s\n' "" "wall s" "CPU s" "peak RSS"
row() { printf '%-26s %9s %9s %9s KiB\n' "$1" "${wall[$2]}" "${cpu[$2]}" "${rss[$2]}"; }
row "slgc  SMF -> text" slgc_text
row "midicsv  SMF -> CSV" midicsv
row "slgc  text -> SMF" slgc_smf
row "csvmidi  CSV -> SMF" csvmidi
row "slgc  SMF -> text, 1 trk" one_text
row "slgc  text -> SMF, 1 trk" one_smf

echo
echo "speed-up over midicsv (SMF -> text): $(ratio "${wall[midicsv]}" "${wall[slgc_text]}")x wall," \
  "$(ratio "${cpu[midicsv]}" "${cpu[slgc_text]}")x CPU (goal 2x)"
echo "speed-up over csvmidi (text -> SMF): $(ratio "${wall[csvmidi]}" "${wall[slgc_smf]}")x wall," \
  "$(ratio "${cpu[csvmidi]}" "${cpu[slgc_smf]}")x CPU (goal 2x)"
echo "peak memory, $((tracks + 1)) tracks against 1 track of the same length:" \
  "$(ratio "${rss[slgc_text]}" "${rss[one_text]}")x (SMF -> text)," \
  "$(ratio "${rss[slgc_smf]}" "${rss[one_smf]}")x (text -> SMF)"
