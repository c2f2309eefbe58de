#!/usr/bin/env bash
# Runs every fuzzer for the time given, side by side, each on its own corpus, which is kept
# between runs and minimised after each (the inputs that keep every feature found). Prints what
# each fuzzer did: executions, executions a second, its corpus, its peak memory and its result,
# with the input and the report of any fault it found. Fails when one did.
#
#   scripts/fuzz-long.sh 30m          every fuzzer for 30 minutes (also 45s, 2h, or seconds alone)
#   scripts/fuzz-long.sh 2h rcp2smf   only the fuzzers whose names hold "rcp2smf"
#
# FUZZ_BUILD_DIR is the fuzz build (default build-fuzz), FUZZ_CORPUS where the corpora are kept
# (default <build>/corpus, one folder a fuzzer, which the test command's short runs share);
# the inputs of faults go to <build>/artifacts, each fuzzer's whole output to <build>/logs.
# FUZZ_FLAGS adds libFuzzer options to every run (FUZZ_FLAGS=-max_len=512); JOBS bounds the build,
# and FUZZ_NO_BUILD=1 runs the fuzzers as they are built.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz-long.sh DURATION [NAME-PART...]   (DURATION: 90, 45s, 30m, 2h)" >&2
  exit 2
}
[ $# -ge 1 ] && [[ $1 =~ ^([0-9]+)([smh]?)$ ]] || usage
case ${BASH_REMATCH[2]} in
  m) seconds=$((10#${BASH_REMATCH[1]} * 60)) ;;
  h) seconds=$((10#${BASH_REMATCH[1]} * 3600)) ;;
  *) seconds=$((10#${BASH_REMATCH[1]})) ;;
esac
[ "$seconds" -gt 0 ] || usage
shift
wanted=("$@")

build=${FUZZ_BUILD_DIR:-build-fuzz}
corpora=${FUZZ_CORPUS:-$build/corpus}
jobs=${JOBS:-$(nproc)}

if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  scripts/configure.sh "$build" -DQUON_FUZZ=ON -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$jobs" --target fuzzers
fi
mkdir -p "$build/logs" "$build/artifacts" "$corpora"

names=()
for fuzzer in "$build"/fuzz/*_fuzz; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  if [ ${#wanted[@]} -gt 0 ]; then
    match=0
    for part in "${wanted[@]}"; do [[ $name == *"$part"* ]] && match=1; done
    [ "$match" -eq 1 ] || continue
  fi
  names+=("$name")
done
if [ ${#names[@]} -eq 0 ]; then
  echo "no fuzzer in $build/fuzz${wanted:+ named like ${wanted[*]}}" >&2
  exit 1
fi

count() { find "$1" -maxdepth 1 -type f | wc -l; }

echo "fuzzing ${#names[@]} fuzzers for ${seconds}s side by side; corpora in $corpora"
pids=()
for name in "${names[@]}"; do
  mkdir -p "$corpora/$name"
  # A slow input is a fault too: none should take seconds.
  # shellcheck disable=SC2086 # the options are words
  "$build/fuzz/$name" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 ${FUZZ_FLAGS:-} \
    -artifact_prefix="$build/artifacts/$name-" "$corpora/$name" \
    >"$build/logs/$name.log" 2>&1 &
  pids+=($!)
done

declare -A status grown
for i in "${!names[@]}"; do
  status[${names[$i]}]=0
  wait "${pids[$i]}" || status[${names[$i]}]=$?
  grown[${names[$i]}]=$(count "$corpora/${names[$i]}")
done

# The corpus, minimised: the fewest inputs that keep every feature the fuzzer has found. The
# merge runs each input once; one that fails there is left out.
minimise() {  # name
  local name=$1 minimal="$corpora/$1.minimal"
  rm -rf "$minimal"
  mkdir -p "$minimal"
  if "$build/fuzz/$name" -merge=1 -timeout=25 "$minimal" "$corpora/$name" \
    >"$build/logs/$name.merge.log" 2>&1; then
    rm -rf "$corpora/$name"
    mv "$minimal" "$corpora/$name"
  else
    rm -rf "$minimal"
    echo "$name: the corpus could not be minimised; see $build/logs/$name.merge.log" >&2
  fi
}
for name in "${names[@]}"; do minimise "$name" & done
wait

figure() {  # name, statistic
  sed -n "s/^stat::$2: *//p" "$build/logs/$1.log" | tail -n 1
}

failed=0
printf '%-26s %12s %10s %18s %8s  %s\n' fuzzer executions "per sec" "corpus -> minimal" "peak MB" result
for name in "${names[@]}"; do
  log="$build/logs/$name.log"
  if [ "${status[$name]}" -eq 0 ]; then
    result=ok
  else
    failed=1
    result="FAILED (status ${status[$name]})"
  fi
  printf '%-26s %12s %10s %18s %8s  %s\n' "$name" "$(figure "$name" number_of_executed_units)" \
    "$(figure "$name" average_exec_per_sec)" \
    "${grown[$name]} -> $(count "$corpora/$name")" "$(figure "$name" peak_rss_mb)" "$result"
done
for name in "${names[@]}"; do
  [ "${status[$name]}" -ne 0 ] || continue
  log="$build/logs/$name.log"
  echo
  echo "-- $name: $(grep -m 1 -E '^(SUMMARY|==[0-9]+== ?ERROR|==ERROR)' "$log" || echo "see $log")"
  sed -n 's/.*Test unit written to /   input: /p' "$log"
  echo "   all of its output: $log"
done
exit "$failed"
