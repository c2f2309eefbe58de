#!/usr/bin/env bash
# Paired runs of two slgc programs, the one to judge against a baseline, on the same inputs in the
# same run: an SMF of about 1 MB and one of about 30 MB, both ways (SMF -> text, text -> SMF), on 2
# cores (taskset -c 0,1) and on all the process may use. Each run takes both programs one after
# the other, in turns of order; the rows give the median wall and CPU seconds of each and the
# median of the paired ratios (baseline / judged: above 1, the judged program is faster or uses
# less CPU). The 1 MB file is converted 20 times a run.
#   bench/slgc/paired.sh BASELINE_SLGC JUDGED_SLGC [RUNS]     (RUNS: 7)
# The inputs come from the slgc_smfgen beside JUDGED_SLGC; BENCH_DIR is where the files go
# (default: a fresh directory under /dev/shm when it exists, else under /tmp).
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: bench/slgc/paired.sh BASELINE_SLGC JUDGED_SLGC [RUNS]" >&2; exit 2; }
baseline=$1
judged=$2
runs=${3:-7}
smfgen=$(dirname "$judged")/slgc_smfgen
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time" >&2; exit 1; }
base=${BENCH_DIR:-$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")}
work=$(mktemp -d "$base/slgc-paired-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The files: tracks of 250 KB, and tracks of 1.9 MB (those of a huge input).
"$smfgen" large 4 83000 "$work/1mb.mid" >/dev/null
"$smfgen" large 16 625000 "$work/30mb.mid" >/dev/null
for size in 1mb 30mb; do
  "$judged" -o "$work/$size.slg" "$work/$size.mid"
  echo "$size: SMF $(stat -c %s "$work/$size.mid") bytes, text $(stat -c %s "$work/$size.slg") bytes"
done

# once PROGRAM INPUT OUTPUT CORES REPEATS: one run, the conversion made REPEATS times in a row
# (the time's unit is 10 ms); prints "wall cpu" of one conversion.
once() {
  local cores=()
  [ "$4" = all ] || cores=(taskset -c "$4")
  rm -f "$3"
  "${cores[@]}" /usr/bin/time -f "%e %U %S" -o "$work/time" \
    bash -c 'for ((i = 0; i < $4; i++)); do "$1" -f -o "$3" "$2" >/dev/null; done' - "$1" "$2" "$3" "$5"
  awk -v n="$5" '{ printf "%.4f %.4f\n", $1 / n, ($2 + $3) / n }' "$work/time"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

printf '%-6s %-5s %-14s %21s %21s %17s\n' cores size way "baseline wall / CPU" "judged wall / CPU" "ratio wall / CPU"
for cores in 0,1 all; do
  for size in 1mb 30mb; do
    for way in to_text to_smf; do
      if [ $way = to_text ]; then input=$work/$size.mid out=slg; else input=$work/$size.slg out=mid; fi
      repeats=1
      [ $size = 30mb ] || repeats=20
      : >"$work/rows"
      for ((run = 0; run < runs; run++)); do
        if ((run % 2 == 0)); then
          b=$(once "$baseline" "$input" "$work/b.$out" $cores $repeats)
          j=$(once "$judged" "$input" "$work/j.$out" $cores $repeats)
        else
          j=$(once "$judged" "$input" "$work/j.$out" $cores $repeats)
          b=$(once "$baseline" "$input" "$work/b.$out" $cores $repeats)
        fi
        cmp -s "$work/b.$out" "$work/j.$out" || { echo "the outputs differ: $size $way" >&2; exit 1; }
        echo "$b $j" >>"$work/rows"
      done
      column() { awk -v f="$1" '{ print $f }' "$work/rows" | median; }
      ratio() { awk -v a="$1" -v b="$2" '{ print ($b > 0 ? $a / $b : 0) }' "$work/rows" | median; }
      printf '%-6s %-5s %-14s %10.4f / %8.4f %10.4f / %8.4f %8.3f / %6.3f\n' "$cores" "$size" \
        "$([ $way = to_text ] && echo "SMF -> text" || echo "text -> SMF")" \
        "$(column 1)" "$(column 2)" "$(column 3)" "$(column 4)" "$(ratio 1 3)" "$(ratio 2 4)"
    done
  done
done
